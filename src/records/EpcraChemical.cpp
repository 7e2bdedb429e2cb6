// EpcraChemical.cpp
//
// The chemical's JSON (properties and hazards as 0/1 integers keyed by their
// tag or category name, unset numbers as held), its name and date fields.
#include "records/EpcraChemical.h"

#include <utility>

#include "util/GenericTreeElement.h"
#include "util/TextHelpers.h"

// Pointers to the nine flag members. GetAsJson, ExtractFromDatabaseColumns and
// BindToDatabaseColumns all walk them in this order, so this order must match the order of
// ChemicalPropertyTags after its first entry; reordering either one moves values between JSON keys
// and columns.
const std::array<bool EpcraChemical::*, 9> kChemicalPropertyMembers = {
    &EpcraChemical::pure,
    &EpcraChemical::mixture,
    &EpcraChemical::solid,
    &EpcraChemical::liquid,
    &EpcraChemical::gas,
    &EpcraChemical::sameAsLastYear,
    &EpcraChemical::belowReportingThresholds,
    &EpcraChemical::confidentialStorageLocs,
    &EpcraChemical::tradeSecret,
};

void EpcraChemical::GetAsJson(GenericTreeElement& node)
{
    // Assigning a fresh object first drops whatever the node held, so no key from an earlier use
    // of the node survives.
    node = GenericTreeElement(GENERIC_TREE_OBJECT);
    node.SetObjectPropertyS("parentRecordId", parentRecordId);
    node.SetObjectPropertyS("recordId", recordId);
    node.SetObjectPropertyS("chemName", chemName);
    node.SetObjectPropertyS("casNumber", casNumber);
    node.SetObjectPropertyS("facilityName", facilityName);
    node.SetObjectPropertyI("ehs", ehs);
    // The tag index is offset by one: i = 0 writes pure under ChemicalPropertyTags[1], since entry
    // 0 is "ehs", sent above as its -1/0/1 value.
    for (size_t i = 0; i < kChemicalPropertyMembers.size(); ++i)
        node.SetObjectPropertyI(ChemicalPropertyTags[i + 1], this->*kChemicalPropertyMembers[i] ? 1 : 0);
    // Hazards are keyed by their category name, not by their column name.
    for (int i = 0; i < kHazardCount; ++i)
        node.SetObjectPropertyI(HazardCategories[i], hazards[i] ? 1 : 0);
    node.SetObjectPropertyD("aveAmount", aveAmount);
    node.SetObjectPropertyS("aveAmountCode", aveAmountCode);
    node.SetObjectPropertyD("maxAmount", maxAmount);
    node.SetObjectPropertyS("maxAmountCode", maxAmountCode);
    node.SetObjectPropertyD("maxAmtLargestContainer", maxAmtLargestContainer);
    node.SetObjectPropertyI("daysOnSite", daysOnSite);
    // The state fields are built in their own element and moved in as a nested object.
    GenericTreeElement stateFields;
    stateFieldsChemicals.GetAsJson(stateFields);
    node.SetObjectPropertyE("stateFieldsChemicals", std::move(stateFields));
    node.SetObjectPropertyS("lastModified", lastModified);
    node.SetObjectPropertyS("importDateTime", importDateTime);
    node.SetObjectPropertyE("storageLocations", ChildrenAsJson(storageLocations));
    node.SetObjectPropertyE("mixtureComponents", ChildrenAsJson(mixtureComponents));
}

std::string EpcraChemical::GetName() const
{
    // A name of only whitespace counts as no name; the CAS number is returned even when it is
    // empty too.
    return StringIsEmptyOrWhitespace(chemName) ? casNumber : chemName;
}

bool EpcraChemical::IsDateField(const std::string& field) const
{
    return field == "lastModified" || field == "importDateTime";
}
