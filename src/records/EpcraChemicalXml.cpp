// EpcraChemicalXml.cpp
//
// The chemical element of the XML submission file with its storage locations
// and mixture components. Hazard categories carry the older wording of the
// data standard, which the import also accepts.
#include "records/EpcraChemical.h"

#include "export/ExportFiles.h"
#include "records/StateFieldsXml.h"
#include "util/TextHelpers.h"

// Writes one chemical element with its children in this fixed order. Hazards, lastModified,
// storage locations and mixture components appear only when they have content, and state fields
// only for states that have them.
void EpcraChemical::WriteToXmlFile(ExportFiles& files, const std::string& state)
{
    AddExportXmlTaggedLineOpener(files, "chemical", "recordid", recordId);
    AddExportXmlTaggedLine(files, "chemName", chemName);
    AddExportXmlTaggedLine(files, "casNumber", casNumber);
    // ehs is left out when unset, while the other yes/no fields are always written through
    // GetCsvBooleanString.
    if (ehs != BOOLEAN_NO_VALUE)
        AddExportXmlTaggedLineNC(files, "ehs", GetCsvBooleanString(ehs));
    AddExportXmlTaggedLineNC(files, "pure", GetCsvBooleanString(pure));
    AddExportXmlTaggedLineNC(files, "mixture", GetCsvBooleanString(mixture));
    AddExportXmlTaggedLineNC(files, "solid", GetCsvBooleanString(solid));
    AddExportXmlTaggedLineNC(files, "liquid", GetCsvBooleanString(liquid));
    AddExportXmlTaggedLineNC(files, "gas", GetCsvBooleanString(gas));
    // When at least one hazard is set, all 23 categories are written, each as true or false, not
    // only the set ones; with none set the whole hazards element is omitted.
    if (AreAnyHazardsSet()) {
        AddExportXmlTaggedLineOpener(files, "hazards");
        for (size_t i = 0; i < HazardCategories.size(); ++i) {
            AddExportXmlTaggedLineOpener(files, "hazard");
            // The category text is the older wording at the same index, while the loop bound is
            // the current table's size, so both tables and hazards must be the same length.
            AddExportXmlTaggedLineNC(files, "category", OldHazardCategories[i]);
            AddExportXmlTaggedLineNC(files, "value", hazards[i] ? "true" : "false");
            AddExportXmlTaggedLineCloser(files, "hazard");
        }
        AddExportXmlTaggedLineCloser(files, "hazards");
    }
    AddExportXmlTaggedLineNC(files, "aveAmount", GetCsvDoubleString(aveAmount, false));
    AddExportXmlTaggedLine(files, "aveAmountCode", aveAmountCode);
    AddExportXmlTaggedLineNC(files, "maxAmount", GetCsvDoubleString(maxAmount, false));
    AddExportXmlTaggedLine(files, "maxAmountCode", maxAmountCode);
    AddExportXmlTaggedLineNC(files, "sameAsLastYear", GetCsvBooleanString(sameAsLastYear));
    AddExportXmlTaggedLineNC(files, "daysOnSite", GetCsvIntegerString(daysOnSite));
    AddExportXmlTaggedLineNC(files, "maxAmtLargestContainer", GetCsvDoubleString(maxAmtLargestContainer, false));
    AddExportXmlTaggedLineNC(files, "belowReportingThresholds", GetCsvBooleanString(belowReportingThresholds));
    AddExportXmlTaggedLineNC(files, "confidentialStorageLocs", GetCsvBooleanString(confidentialStorageLocs));
    AddExportXmlTaggedLineNC(files, "tradeSecret", GetCsvBooleanString(tradeSecret));
    if (EpcraStateFieldsChemicals::StateHasStateFields(state))
        WriteStateFieldsXml(files, stateFieldsChemicals, state);
    // lastModified is written only when set, converted through GetCsvDateString.
    if (!lastModified.empty())
        AddExportXmlTaggedLineCopy(files, "lastModified", GetCsvDateString(lastModified));
    // The wrapper element exists only when there is at least one location, so an empty list
    // produces no empty element.
    if (!storageLocations.empty()) {
        AddExportXmlTaggedLineOpener(files, "storageLocations");
        for (EpcraStorageLocation& location : storageLocations)
            location.WriteToXmlFile(files);
        AddExportXmlTaggedLineCloser(files, "storageLocations");
    }
    if (!mixtureComponents.empty()) {
        AddExportXmlTaggedLineOpener(files, "mixtureComponents");
        for (EpcraMixtureComponent& component : mixtureComponents)
            component.WriteToXmlFile(files);
        AddExportXmlTaggedLineCloser(files, "mixtureComponents");
    }
    AddExportXmlTaggedLineCloser(files, "chemical");
}

// One storage location. The container type goes through GetStorageTypeForXmlExport rather than
// being written as stored, and the amount carries its unit as an attribute.
void EpcraStorageLocation::WriteToXmlFile(ExportFiles& files)
{
    AddExportXmlTaggedLineOpener(files, "storageLocation", "recordid", recordId);
    AddExportXmlTaggedLine(files, "locationDescription", locationDescription);
    AddExportXmlTaggedLineCopy(files, "storageType", GetStorageTypeForXmlExport());
    AddExportXmlTaggedLine(files, "pressure", pressure);
    AddExportXmlTaggedLine(files, "temperature", temperature);
    AddExportXmlTaggedLineCopy(files, "amount", "unit", amount.unit, GetCsvDoubleString(amount.amount, false));
    AddExportXmlTaggedLineCloser(files, "storageLocation");
}

void EpcraMixtureComponent::WriteToXmlFile(ExportFiles& files)
{
    AddExportXmlTaggedLineOpener(files, "mixtureComponent", "recordid", recordId);
    AddExportXmlTaggedLine(files, "componentName", componentName);
    AddExportXmlTaggedLine(files, "casNumber", casNumber);
    // Unlike the chemical's, a component's ehs is written even when unset.
    AddExportXmlTaggedLineNC(files, "ehs", GetCsvBooleanString(ehs));
    AddExportXmlTaggedLine(files, "maxAmountCode", maxAmountCode);
    const std::string percentage = GetCsvDoubleString(componentPercentage.componentPercentage, false);
    // A blank weightOrVolume drops the attribute and writes only the number; otherwise weight or
    // volume becomes an attribute of componentPercentage.
    if (StringIsEmptyOrWhitespace(componentPercentage.weightOrVolume))
        AddExportXmlTaggedLineCopy(files, "componentPercentage", percentage);
    else
        AddExportXmlTaggedLineCopy(files, "componentPercentage", "weightOrVolume", componentPercentage.weightOrVolume,
                                   percentage);
    AddExportXmlTaggedLineCloser(files, "mixtureComponent");
}
