// EpcraChemicalCsv.cpp
//
// The chemical side of the CSV file set: "Tier2ChemicalInventory.csv" (69
// columns: identity, properties, amounts, 23 hazards, 23 state slots),
// "Tier2StorageLocations.csv" and "Tier2MixtureComponents.csv".
#include "records/EpcraChemical.h"

#include <algorithm>
#include <cctype>

#include "export/ExportFiles.h"
#include "records/CsvExportLine.h"
#include "util/ApplicationState.h"

// Nothing is written when the chemicals file is not open. The header's column order must match the
// field order of WriteToCsvFile, which differs from the table order (for example, Ehs follows
// BelowReportingThresholds).
void EpcraChemical::WriteCsvHeader(CsvExportFiles& files)
{
    if (files.chemicalsFile.file == nullptr)
        return;
    // There are 46 fixed names: 23 leading columns and 23 hazards. The hazard names must follow
    // HazardCategories order, since WriteToCsvFile's loop does. The trailing comma joins them to
    // the state-field column names.
    WriteExportLine(files.chemicalsFile,
                    "RecordId,FacilityRecordId,ChemicalName,CasNumber,SameAsLastYear,LastModified,DaysOnSite,"
                    "AveDailyAmount,AveDailyAmountCode,MaxAmount,MaxAmountCode,MaxAmountLargestContainer,"
                    "BelowReportingThresholds,Ehs,Gas,Liquid,Solid,Pure,Mixture,ConfidentialStorageLocations,"
                    "TradeSecret,StateLabelCode,State1ContactField,HazardExplosive,HazardFlammable,"
                    "HazardOxidizer,HazardSelfReactive,HazardPyrophoricLiquidOrSolid,HazardPyrophoricGas,"
                    "HazardSelfHeating,HazardOrganicPeroxide,HazardCorrosiveToMetal,HazardCompressedGas,"
                    "HazardWaterContactEmitsFlammableGas,HazardCombustibleDust,HazardAcuteToxicity,"
                    "HazardSkinCorrosionOrIrritation,HazardSeriousEyeDamageOrIrritation,"
                    "HazardRespiratoryOrSkinSensitization,HazardGermCellMutagenicity,HazardCarcinogen,"
                    "HazardReproductiveToxicity,HazardSpecificTargetOrganToxicity,HazardAspirationHazard,"
                    "HazardSimpleAsphyxiant,HazardNotOtherwiseClassified," +
                        CsvStateFieldColumnNames());
}

void EpcraChemical::WriteToCsvFile(CsvExportFiles& files)
{
    if (files.chemicalsFile.file == nullptr)
        return;
    // The CAS number is written without hyphens, so "50-00-0" becomes "50000"; the stored value is
    // left unchanged.
    std::string cas = casNumber;
    cas.erase(std::remove(cas.begin(), cas.end(), '-'), cas.end());
    CsvExportLine line;
    // Each call appends one field in header order. Raw fields are inserted as the GetCsv*String
    // helpers return them, and Text fields go through the line's text handling.
    line.Text(recordId)
        .Text(parentRecordId)
        .Text(chemName)
        .Text(cas)
        .Raw(GetCsvBooleanString(sameAsLastYear))
        .Date(lastModified)
        .Raw(GetCsvIntegerString(daysOnSite))
        .Raw(GetCsvDoubleString(aveAmount, false))
        .Text(aveAmountCode)
        .Raw(GetCsvDoubleString(maxAmount, false))
        .Text(maxAmountCode)
        .Raw(GetCsvDoubleString(maxAmtLargestContainer, false))
        .Raw(GetCsvBooleanString(belowReportingThresholds))
        .Raw(GetCsvBooleanString(ehs))
        .Raw(GetCsvBooleanString(gas))
        .Raw(GetCsvBooleanString(liquid))
        .Raw(GetCsvBooleanString(solid))
        .Raw(GetCsvBooleanString(pure))
        .Raw(GetCsvBooleanString(mixture))
        .Raw(GetCsvBooleanString(confidentialStorageLocs))
        .Raw(GetCsvBooleanString(tradeSecret))
        .Text(files.facilityState + std::to_string(GetApplicationState().DataReportingYear()))
        .Text(stateFieldsChemicals.textValues[7]);
    // Each category gives one literal "true" or "false", in HazardCategories order, matching the
    // fixed Hazard* header names.
    for (size_t i = 0; i < HazardCategories.size(); ++i)
        line.Raw(hazards[i] ? "true" : "false");
    // The state-field columns come last, filled from the same state-field row that supplied the
    // State1ContactField column from its eighth text slot.
    AppendCsvStateFieldColumns(line, stateFieldsChemicals);
    line.WriteTo(files.chemicalsFile);
}

void EpcraStorageLocation::WriteCsvHeader(CsvExportFiles& files)
{
    if (files.storageLocationsFile.file != nullptr)
        WriteExportLine(files.storageLocationsFile,
                        "RecordId,ChemicalRecordId,Type,Description,Pressure,Temperature,Amount,AmountUnit");
}

// Nothing is written when the storage locations file is not open; the amount and its unit fill the
// last two columns.
void EpcraStorageLocation::WriteToCsvFile(CsvExportFiles& files)
{
    if (files.storageLocationsFile.file == nullptr)
        return;
    CsvExportLine()
        .Text(recordId)
        .Text(parentRecordId)
        .Text(storageType)
        .Text(locationDescription)
        .Text(pressure)
        .Text(temperature)
        .Raw(GetCsvDoubleString(amount.amount, false))
        .Text(amount.unit)
        .WriteTo(files.storageLocationsFile);
}

void EpcraMixtureComponent::WriteCsvHeader(CsvExportFiles& files)
{
    if (files.mixtureComponentsFile.file != nullptr)
        WriteExportLine(files.mixtureComponentsFile,
                        "RecordId,ChemicalRecordID,ComponentName,CasNumber,Ehs,MaxAmountCode,Percentage,"
                        "WeightOrVolume");
}

// Nothing is written when the mixture components file is not open.
void EpcraMixtureComponent::WriteToCsvFile(CsvExportFiles& files)
{
    if (files.mixtureComponentsFile.file == nullptr)
        return;
    // Only the first letter of the stored value counts, with case ignored. "Weight", "w" and "W"
    // give "weight", and "v..." gives "volume". An empty value, or any other first letter, leaves
    // the column empty.
    std::string weightOrVolume;
    const std::string& stored = componentPercentage.weightOrVolume;
    if (!stored.empty()) {
        // The char is converted to unsigned char first, because std::tolower's behaviour is
        // undefined for negative char values.
        const char first = static_cast<char>(std::tolower(static_cast<unsigned char>(stored[0])));
        weightOrVolume = first == 'w' ? "weight" : first == 'v' ? "volume" : "";
    }
    CsvExportLine()
        .Text(recordId)
        .Text(parentRecordId)
        .Text(componentName)
        .Text(casNumber)
        .Raw(GetCsvBooleanString(ehs))
        .Text(maxAmountCode)
        .Raw(GetCsvDoubleString(componentPercentage.componentPercentage, false))
        .Text(weightOrVolume)
        .WriteTo(files.mixtureComponentsFile);
}
