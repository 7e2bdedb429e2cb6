// ImportCsvColumnNamesTest.cpp
//
// Every column name the CSV and MER readers accept, each alone in one file
// of a small set, must fill its own field of the staged record: the name of
// one form and its alternative of the other form each have their own case,
// and the cases name every accepted column but those that fill no field.
#include "ImportCsvFixture.h"
#include "import/ImportCsvReader.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace importcsv {

namespace {

// The three ids reappear as the first value of the Facilities, Chemicals and Contacts rows of
// kKinds and as the parent ids of the child rows. A case that writes one of them under an id
// column therefore names the same record that the base set already stages, and the test then finds
// it in both staged results.
const char* const kFacility = "FAVR2024AAAAAAAAAAA1";
const char* const kChemical = "CVVR2024AAAAAAAAAAA1";
const char* const kContact = "CTVR2024AAAAAAAAAAA1";

// One kind of file: the reader's name for it, its file name without the
// extension, its staged table, and its base columns in each form with their
// values: the ids, a facility's state (so that its state fields are kept)
// and one value of each other kind, since a record of ids alone is passed
// over as empty and a mailing country alone is no address. Every set holds
// the facility, the chemical and the contact of these columns, which the
// child kinds name.
struct KindFile {
    // Matched against NameCase::module by KindOf and against the processors' module names in the
    // coverage check, so it must be spelled as the reader reports it.
    const char* module;
    // The file is written as stem + "." + form, so each kind yields, for example,
    // "Tier2Phones.csv" or "Tier2Phones.mer".
    const char* stem;
    // The staging table read back for a case that names no table of its own.
    const char* table;
    // Comma list cut by SplitList; Stage writes values[i] under columns[i], so this list and
    // merColumns must each have as many entries as values and keep the same order.
    const char* csvColumns;
    const char* merColumns;
    // One row shared by both forms; its i-th value goes under the i-th column of either list and
    // must contain no comma, since nothing is quoted.
    const char* values;
};

// Facilities, Chemicals and Contacts come first because Stage writes these three base kinds into
// every set before the kind under test.
const KindFile kKinds[] = {
    {"Facilities", "Tier2Facilities", "Facilities", "RecordId,AddressState,MailingAddressCity",
     "FacilityRecordID,FState,FMailCity", "FAVR2024AAAAAAAAAAA1,TX,Base"},
    {"Chemicals", "Tier2ChemicalInventory", "Chemicals", "RecordId,FacilityRecordId",
     "ChemInvRecordID,CFacilityRouteRecordID", "CVVR2024AAAAAAAAAAA1,FAVR2024AAAAAAAAAAA1"},
    {"Contacts", "Tier2Contacts", "Contacts", "RecordId,MailingCity", "ContactRecordID,CoMailCity",
     "CTVR2024AAAAAAAAAAA1,Base"},
    {"FacilityIDs", "Tier2FacilityIDs", "FacilityIds", "RecordId,FacilityRecordId,Description",
     "RecordKey,FacilityRecordId,Description", "FDVR2024AAAAAAAAAAA1,FAVR2024AAAAAAAAAAA1,Base"},
    {"Attachments", "Tier2Attachments", "Attachments", "RecordId,FacilityRecordId", "RecordKey,FacilityRecordId",
     "SKVR2024AAAAAAAAAAA1,FAVR2024AAAAAAAAAAA1"},
    {"StorageLocations", "Tier2StorageLocations", "StorageLocations",
     "RecordId,ChemicalRecordId,FacilityRouteRecordID,Description",
     "RecordKey,ChemInInvRecordID,FacilityRouteRecordID,Location",
     "CLVR2024AAAAAAAAAAA1,CVVR2024AAAAAAAAAAA1,FAVR2024AAAAAAAAAAA1,Base"},
    {"MixtureComponents", "Tier2MixtureComponents", "MixtureComponents",
     "RecordId,ChemicalRecordID,FacilityRouteRecordID,ComponentName",
     "RecordKey,ChemInvRecID,FacilityRouteRecordID,MxChem",
     "CMVR2024AAAAAAAAAAA1,CVVR2024AAAAAAAAAAA1,FAVR2024AAAAAAAAAAA1,Base"},
    {"ContactsLink", "Tier2ContactsLink", "ContactLinks", "ContactRecordId,FacilityRecordId,LinkID",
     "ContactRecordId,OtherRecordId,RecordKey", "CTVR2024AAAAAAAAAAA1,FAVR2024AAAAAAAAAAA1,CKVR2024AAAAAAAAAAA1"},
    {"Phones", "Tier2Phones", "Phones", "RecordId,ParentRecordId,PhoneNumber", "RecordKey,ParentRecordId,Phone",
     "PHVR2024AAAAAAAAAAA1,CTVR2024AAAAAAAAAAA1,Base"},
};

// One accepted column name: the form whose file carries it, the reader's
// kind, the value written under it, the staged column it must fill (in the
// kind's table unless another is named) and the value staged there.
struct NameCase {
    // "csv" or "mer"; picks the base column list, the file extension and whether the exported
    // headers are written.
    std::string form;
    std::string module;
    // The header written; SameName compares it with the base columns ignoring case, but the
    // coverage set needs the exact spelling the processor returns.
    std::string name;
    std::string value;
    // The staged column selected; with `staged` it forms the expected one-row result, e.g.
    // "Kansas" under AddressState must read back as "KS" in streetAddressState.
    std::string column;
    std::string staged;
    // Empty means the kind's table; only the state-field cases built by AllCases set it.
    std::string table = "";
};

// The names whose values fill no field of the record: a report year sets
// the file's year, the rest are accepted and passed over.
const char* const kNamesThatFillNoField[][2] = {
    {"Facilities", "ReportYear"},
    {"Facilities", "FCountry"},
    {"Facilities", "ValidForSubmission"},
    {"Facilities", "FailedValidation"},
    {"Facilities", "ValidationReport"},
    {"Facilities", "StateLabelCode"},
    {"Chemicals", "StateLabelCode"},
    {"Chemicals", "State1ContactField"},
    {"StorageLocations", "FacilityRouteRecordID"},
    {"StorageLocations", "LastModified"},
    {"MixtureComponents", "FacilityRouteRecordID"},
    {"MixtureComponents", "MxLastModified"},
};

// The names written out one by one; the hazard and state-field names,
// which come in runs, are added by AllCases.
const NameCase kNamedCases[] = {
    {"csv", "Facilities", "RecordId", kFacility, "recordId", kFacility},
    {"mer", "Facilities", "FacilityRecordID", kFacility, "recordId", kFacility},
    {"csv", "Facilities", "Name", "Plant A", "facilityName", "Plant A"},
    {"mer", "Facilities", "FacilityName", "Plant A", "facilityName", "Plant A"},
    {"csv", "Facilities", "Department", "Shipping", "department", "Shipping"},
    {"mer", "Facilities", "FacilityDept", "Shipping", "department", "Shipping"},
    {"csv", "Facilities", "MaxNumOccupants", "12", "maxNumOccupants", "12"},
    {"csv", "Facilities", "Notes", "A note", "notes", "A note"},
    {"mer", "Facilities", "FNotes", "A note", "notes", "A note"},
    {"csv", "Facilities", "SameAsLastYear", "Y", "facilityInfoSameAsLastYear", "1"},
    {"mer", "Facilities", "FacilityInfoSameAsLastYear", "Y", "facilityInfoSameAsLastYear", "1"},
    {"csv", "Facilities", "LastModified", "2023-05-06", "lastModified", "2023-05-06"},
    {"mer", "Facilities", "FDateModified", "2023-05-06", "lastModified", "2023-05-06"},
    {"csv", "Facilities", "Latitude", "30.25", "latitude", "30.25"},
    {"csv", "Facilities", "Longitude", "-97.75", "longitude", "-97.75"},
    {"csv", "Facilities", "AddressStreet", "1 Main St", "streetAddressStreet", "1 Main St"},
    {"mer", "Facilities", "FStreetAddress", "1 Main St", "streetAddressStreet", "1 Main St"},
    {"csv", "Facilities", "AddressCity", "Austin", "streetAddressCity", "Austin"},
    {"mer", "Facilities", "FCity", "Austin", "streetAddressCity", "Austin"},
    {"csv", "Facilities", "AddressState", "Kansas", "streetAddressState", "KS"},
    {"mer", "Facilities", "FState", "Kansas", "streetAddressState", "KS"},
    {"csv", "Facilities", "AddressZip", "77002", "streetAddressZipcode", "77002"},
    {"mer", "Facilities", "FZip", "77002", "streetAddressZipcode", "77002"},
    {"csv", "Facilities", "County", "Travis", "county", "Travis"},
    {"mer", "Facilities", "FCounty", "Travis", "county", "Travis"},
    {"csv", "Facilities", "FireDistrict", "North", "fireDistrict", "North"},
    {"mer", "Facilities", "FFireDistrict", "North", "fireDistrict", "North"},
    {"csv", "Facilities", "MailingAddressStreet", "PO Box 1", "mailingAddressStreet", "PO Box 1"},
    {"mer", "Facilities", "FMailAddress", "PO Box 1", "mailingAddressStreet", "PO Box 1"},
    {"csv", "Facilities", "MailingAddressCity", "Dallas", "mailingAddressCity", "Dallas"},
    {"mer", "Facilities", "FMailCity", "Dallas", "mailingAddressCity", "Dallas"},
    {"csv", "Facilities", "MailingAddressState", "Kansas", "mailingAddressState", "KS"},
    {"mer", "Facilities", "FMailState", "Kansas", "mailingAddressState", "KS"},
    {"csv", "Facilities", "MailingAddressZip", "75201", "mailingAddressZipcode", "75201"},
    {"mer", "Facilities", "FMailZip", "75201", "mailingAddressZipcode", "75201"},
    {"csv", "Facilities", "MailingAddressCountry", "Canada", "mailingAddressCountry", "Canada"},
    {"mer", "Facilities", "FMailCountry", "Canada", "mailingAddressCountry", "Canada"},
    {"csv", "Facilities", "Manned", "Y", "manned", "1"},
    {"mer", "Facilities", "Manned_Y", "Y", "manned", "1"},
    {"mer", "Facilities", "Manned_N", "Y", "manned", "0"},
    {"csv", "Facilities", "SubjectToAccidentPrevention", "Y", "subjectToChemAccidentPrevention", "1"},
    {"mer", "Facilities", "SubjectToChemAccidentPrevention_Y", "Y", "subjectToChemAccidentPrevention", "1"},
    {"mer", "Facilities", "SubjectToChemAccidentPrevention_N", "Y", "subjectToChemAccidentPrevention", "0"},
    {"csv", "Facilities", "SubjectToEmergencyPlanning302", "Y", "subjectToEmergencyPlanning302", "1"},
    {"mer", "Facilities", "SubjectToEmergencyPlanning_Y", "Y", "subjectToEmergencyPlanning302", "1"},
    {"mer", "Facilities", "SubjectToEmergencyPlanning_N", "Y", "subjectToEmergencyPlanning302", "0"},
    {"csv", "Facilities", "SitePlanAttached", "Y", "sitePlanAttached", "1"},
    {"mer", "Facilities", "SiteMap", "Y", "sitePlanAttached", "1"},
    {"csv", "Facilities", "SafeguardsDescriptionAttached", "Y", "dikeDescriptionAttached", "1"},
    {"mer", "Facilities", "DikeOrOtherSafeguard", "Y", "dikeDescriptionAttached", "1"},
    {"csv", "Facilities", "SiteCoordinateAbbreviationsAttached", "Y", "siteCoordAbbrevAttached", "1"},
    {"mer", "Facilities", "SiteCoordAbbrev", "Y", "siteCoordAbbrevAttached", "1"},
    {"csv", "Facilities", "NameAndTitleOfCertifier", "Ann Lee Manager", "nameAndTitleOfCertifier", "Ann Lee Manager"},
    {"mer", "Facilities", "SubmittedBy", "Ann Lee Manager", "nameAndTitleOfCertifier", "Ann Lee Manager"},
    {"csv", "Facilities", "DateSigned", "2024-02-01", "dateSigned", "2024-02-01"},
    {"csv", "Facilities", "FeesTotal", "12.5", "feesTotal", "12.5"},

    {"csv", "Chemicals", "RecordId", kChemical, "recordId", kChemical},
    {"mer", "Chemicals", "ChemInvRecordID", kChemical, "recordId", kChemical},
    {"csv", "Chemicals", "FacilityRecordId", kFacility, "parentRecordId", kFacility},
    {"mer", "Chemicals", "CFacilityRouteRecordID", kFacility, "parentRecordId", kFacility},
    {"csv", "Chemicals", "ChemicalName", "Acetone", "chemName", "Acetone"},
    {"mer", "Chemicals", "EnteredChemName", "Acetone", "chemName", "Acetone"},
    {"csv", "Chemicals", "CasNumber", "67-64-1", "casNumber", "67-64-1"},
    {"mer", "Chemicals", "CiCAS", "67-64-1", "casNumber", "67-64-1"},
    {"csv", "Chemicals", "SameAsLastYear", "Y", "sameAsLastYear", "1"},
    {"mer", "Chemicals", "ChemSameAsLastYr", "Y", "sameAsLastYear", "1"},
    {"csv", "Chemicals", "LastModified", "2023-05-06", "lastModified", "2023-05-06"},
    {"mer", "Chemicals", "CiLastModified", "2023-05-06", "lastModified", "2023-05-06"},
    {"csv", "Chemicals", "DaysOnSite", "200", "daysOnSite", "200"},
    {"csv", "Chemicals", "AveDailyAmount", "1500", "aveAmount", "1500"},
    {"mer", "Chemicals", "AveAmount", "1500", "aveAmount", "1500"},
    {"csv", "Chemicals", "AveDailyAmountCode", "04", "aveAmountCode", "04"},
    {"mer", "Chemicals", "AveAmountCode", "04", "aveAmountCode", "04"},
    {"csv", "Chemicals", "MaxAmount", "2500", "maxAmount", "2500"},
    {"csv", "Chemicals", "MaxAmountCode", "05", "maxAmountCode", "05"},
    {"csv", "Chemicals", "MaxAmountLargestContainer", "500", "maxAmtLargestContainer", "500"},
    {"mer", "Chemicals", "MaxAmtContainer", "500", "maxAmtLargestContainer", "500"},
    {"csv", "Chemicals", "BelowReportingThresholds", "Y", "belowReportingThresholds", "1"},
    {"csv", "Chemicals", "Ehs", "Y", "ehs", "1"},
    {"mer", "Chemicals", "CiEHSChemical", "Y", "ehs", "1"},
    {"csv", "Chemicals", "Gas", "Y", "gas", "1"},
    {"csv", "Chemicals", "Liquid", "Y", "liquid", "1"},
    {"csv", "Chemicals", "Solid", "Y", "solid", "1"},
    {"csv", "Chemicals", "Pure", "Y", "pure", "1"},
    {"csv", "Chemicals", "Mixture", "Y", "mixture", "1"},
    {"csv", "Chemicals", "ConfidentialStorageLocations", "Y", "confidentialStorageLocs", "1"},
    {"mer", "Chemicals", "ConfidentialStorageLocs", "Y", "confidentialStorageLocs", "1"},
    {"csv", "Chemicals", "TradeSecret", "Y", "tradeSecret", "1"},

    {"csv", "StorageLocations", "RecordId", "CLVR2024AAAAAAAAAAA1", "recordId", "CLVR2024AAAAAAAAAAA1"},
    {"mer", "StorageLocations", "RecordKey", "CLVR2024AAAAAAAAAAA1", "recordId", "CLVR2024AAAAAAAAAAA1"},
    {"csv", "StorageLocations", "ChemicalRecordId", kChemical, "parentRecordId", kChemical},
    {"mer", "StorageLocations", "ChemInInvRecordID", kChemical, "parentRecordId", kChemical},
    {"csv", "StorageLocations", "Type", "Above ground tank", "storageType", "Above ground tank"},
    {"mer", "StorageLocations", "LocationType", "Above ground tank", "storageType", "Above ground tank"},
    {"csv", "StorageLocations", "Description", "Tank farm", "locationDescription", "Tank farm"},
    {"mer", "StorageLocations", "Location", "Tank farm", "locationDescription", "Tank farm"},
    {"csv", "StorageLocations", "Pressure", "Ambient pressure", "pressure", "Ambient pressure"},
    {"mer", "StorageLocations", "LocationPressure", "Ambient pressure", "pressure", "Ambient pressure"},
    {"csv", "StorageLocations", "Temperature", "Ambient temperature", "temperature", "Ambient temperature"},
    {"mer", "StorageLocations", "LocationTemperature", "Ambient temperature", "temperature", "Ambient temperature"},
    {"csv", "StorageLocations", "Amount", "2500", "amount", "2500"},
    {"csv", "StorageLocations", "AmountUnit", "gallons", "amountUnits", "gallons"},

    {"csv", "MixtureComponents", "RecordId", "CMVR2024AAAAAAAAAAA1", "recordId", "CMVR2024AAAAAAAAAAA1"},
    {"mer", "MixtureComponents", "RecordKey", "CMVR2024AAAAAAAAAAA1", "recordId", "CMVR2024AAAAAAAAAAA1"},
    {"csv", "MixtureComponents", "ChemicalRecordID", kChemical, "parentRecordId", kChemical},
    {"mer", "MixtureComponents", "ChemInvRecID", kChemical, "parentRecordId", kChemical},
    {"csv", "MixtureComponents", "ComponentName", "Water", "componentName", "Water"},
    {"mer", "MixtureComponents", "MxChem", "Water", "componentName", "Water"},
    {"csv", "MixtureComponents", "CasNumber", "7732-18-5", "casNumber", "7732-18-5"},
    {"mer", "MixtureComponents", "MxCAS", "7732-18-5", "casNumber", "7732-18-5"},
    {"csv", "MixtureComponents", "Ehs", "Y", "ehs", "1"},
    {"mer", "MixtureComponents", "MxEHS", "Y", "ehs", "1"},
    {"csv", "MixtureComponents", "MaxAmountCode", "04", "maxAmountCode", "04"},
    {"mer", "MixtureComponents", "MxMaxAmountCode", "04", "maxAmountCode", "04"},
    {"csv", "MixtureComponents", "Percentage", "12.5", "componentPercentagePercentage", "12.5"},
    {"csv", "MixtureComponents", "WeightOrVolume", "weight", "componentPercentageWeightOrVolume", "weight"},
    {"mer", "MixtureComponents", "WtVol", "weight", "componentPercentageWeightOrVolume", "weight"},

    {"csv", "Contacts", "RecordId", kContact, "recordId", kContact},
    {"mer", "Contacts", "ContactRecordID", kContact, "recordId", kContact},
    {"csv", "Contacts", "FirstName", "Ann", "firstName", "Ann"},
    {"csv", "Contacts", "LastName", "Lee", "lastName", "Lee"},
    {"csv", "Contacts", "Title", "Manager", "title", "Manager"},
    {"csv", "Contacts", "Email", "ann@example.com", "email", "ann@example.com"},
    {"mer", "Contacts", "CoEmail", "ann@example.com", "email", "ann@example.com"},
    {"csv", "Contacts", "MailingAddress", "PO Box 1", "mailingAddressStreet", "PO Box 1"},
    {"mer", "Contacts", "CoMailAddress", "PO Box 1", "mailingAddressStreet", "PO Box 1"},
    {"csv", "Contacts", "MailingCity", "Dallas", "mailingAddressCity", "Dallas"},
    {"mer", "Contacts", "CoMailCity", "Dallas", "mailingAddressCity", "Dallas"},
    {"csv", "Contacts", "MailingState", "Kansas", "mailingAddressState", "KS"},
    {"mer", "Contacts", "CoMailState", "Kansas", "mailingAddressState", "KS"},
    {"csv", "Contacts", "MailingZip", "75201", "mailingAddressZipcode", "75201"},
    {"mer", "Contacts", "CoMailZip", "75201", "mailingAddressZipcode", "75201"},
    {"csv", "Contacts", "MailingCountry", "Canada", "mailingAddressCountry", "Canada"},
    {"mer", "Contacts", "CoMailCountry", "Canada", "mailingAddressCountry", "Canada"},
    {"csv", "Contacts", "ContactType1", "Emergency Contact", "contactTypes", "|Emergency Contact|"},
    {"mer", "Contacts", "Contact1Type", "Emergency Contact", "contactTypes", "|Emergency Contact|"},
    {"csv", "Contacts", "ContactType2", "Emergency Contact", "contactTypes", "|Emergency Contact|"},
    {"mer", "Contacts", "Contact2Type", "Emergency Contact", "contactTypes", "|Emergency Contact|"},
    {"csv", "Contacts", "ContactType3", "Emergency Contact", "contactTypes", "|Emergency Contact|"},
    {"mer", "Contacts", "Contact3Type", "Emergency Contact", "contactTypes", "|Emergency Contact|"},
    {"csv", "Contacts", "ContactType4", "Emergency Contact", "contactTypes", "|Emergency Contact|"},
    {"mer", "Contacts", "Contact4Type", "Emergency Contact", "contactTypes", "|Emergency Contact|"},
    {"csv", "Contacts", "ParentCompanyDunAndBradstreet", "123456789", "parentCompanyDunAndBradstreet", "123456789"},
    {"mer", "Contacts", "DunAndBradstreet", "123456789", "parentCompanyDunAndBradstreet", "123456789"},
    {"csv", "Contacts", "LastModified", "2023-05-06", "lastModified", "2023-05-06"},
    {"mer", "Contacts", "ModificationDate", "2023-05-06", "lastModified", "2023-05-06"},

    {"csv", "ContactsLink", "ContactRecordId", kContact, "contactRecordId", kContact},
    {"csv", "ContactsLink", "FacilityRecordId", kFacility, "facilityRecordId", kFacility},
    {"mer", "ContactsLink", "OtherRecordId", kFacility, "facilityRecordId", kFacility},
    {"csv", "ContactsLink", "LinkID", "CKVR2024AAAAAAAAAAA1", "linkId", "CKVR2024AAAAAAAAAAA1"},
    {"mer", "ContactsLink", "RecordKey", "CKVR2024AAAAAAAAAAA1", "linkId", "CKVR2024AAAAAAAAAAA1"},

    {"csv", "Phones", "RecordId", "PHVR2024AAAAAAAAAAA1", "recordId", "PHVR2024AAAAAAAAAAA1"},
    {"mer", "Phones", "RecordKey", "PHVR2024AAAAAAAAAAA1", "recordId", "PHVR2024AAAAAAAAAAA1"},
    {"csv", "Phones", "ParentRecordId", kContact, "parentRecordId", kContact},
    {"csv", "Phones", "PhoneNumber", "555-0100", "phoneNumber", "555-0100"},
    {"mer", "Phones", "Phone", "555-0100", "phoneNumber", "555-0100"},
    {"csv", "Phones", "PhoneType", "Business", "phoneType", "Business"},
    {"mer", "Phones", "Type", "Business", "phoneType", "Business"},
    {"csv", "Phones", "LastModified", "2023-05-06", "lastModified", "2023-05-06"},
    {"mer", "Phones", "PhLastModified", "2023-05-06", "lastModified", "2023-05-06"},

    {"csv", "FacilityIDs", "RecordId", "FDVR2024AAAAAAAAAAA1", "recordId", "FDVR2024AAAAAAAAAAA1"},
    {"mer", "FacilityIDs", "RecordKey", "FDVR2024AAAAAAAAAAA1", "recordId", "FDVR2024AAAAAAAAAAA1"},
    {"csv", "FacilityIDs", "FacilityRecordId", kFacility, "parentRecordId", kFacility},
    {"csv", "FacilityIDs", "Id", "123456789", "id", "123456789"},
    {"csv", "FacilityIDs", "Type", "Dun & Bradstreet", "type", "Dun & Bradstreet"},
    {"csv", "FacilityIDs", "Description", "main", "description", "main"},
    {"csv", "FacilityIDs", "LastModified", "2023-05-06", "lastModified", "2023-05-06"},

    {"csv", "Attachments", "RecordId", "SKVR2024AAAAAAAAAAA1", "recordId", "SKVR2024AAAAAAAAAAA1"},
    {"mer", "Attachments", "RecordKey", "SKVR2024AAAAAAAAAAA1", "recordId", "SKVR2024AAAAAAAAAAA1"},
    {"csv", "Attachments", "FacilityRecordId", kFacility, "parentRecordId", kFacility},
    {"csv", "Attachments", "FileName", "plan.pdf", "fileName", "plan.pdf"},
};

// The hazard columns in hazard order: the CSV name, the MER name and the
// staged column.
const char* const kHazardNames[][3] = {
    {"HazardExplosive", "Hazard_explosive", "hazardExplosive"},
    {"HazardFlammable", "Hazard_flammable", "hazardFlammable"},
    {"HazardOxidizer", "Hazard_oxidizer", "hazardOxidizer"},
    {"HazardSelfReactive", "Hazard_selfReactive", "hazardSelfReactive"},
    {"HazardPyrophoricLiquidOrSolid", "Hazard_pyrophoricLiqSol", "hazardPyrophoricLiquidSolid"},
    {"HazardPyrophoricGas", "Hazard_pyrophoricGas", "hazardPyrophoricGas"},
    {"HazardSelfHeating", "Hazard_selfHeating", "hazardSelfHeating"},
    {"HazardOrganicPeroxide", "Hazard_organicPeroxide", "hazardOrganicPeroxide"},
    {"HazardCorrosiveToMetal", "Hazard_corrosiveToMetal", "hazardCorrosiveToMetal"},
    {"HazardCompressedGas", "Hazard_gasUnderPressure", "hazardGasUnderPressure"},
    {"HazardWaterContactEmitsFlammableGas", "Hazard_icwwEmitsFlammableGas", "hazardContactWithWaterEmitsFlammableGas"},
    {"HazardCombustibleDust", "Hazard_combustibleDust", "hazardCombustibleDust"},
    {"HazardAcuteToxicity", "Hazard_acuteToxicity", "hazardAcuteToxicity"},
    {"HazardSkinCorrosionOrIrritation", "Hazard_skinCorrosion", "hazardSkinCorrosionOrIrritation"},
    {"HazardSeriousEyeDamageOrIrritation", "Hazard_seriousEyeDamage", "hazardSeriousEyeDamageOrIrritation"},
    {"HazardRespiratoryOrSkinSensitization", "Hazard_respOrSkinSensitization",
     "hazardRespiratoryOrSkinSensitization"},
    {"HazardGermCellMutagenicity", "Hazard_germCellMutagenicity", "hazardGermCellMutagenicity"},
    {"HazardCarcinogen", "Hazard_carcinogen", "hazardCarcinogenicity"},
    {"HazardReproductiveToxicity", "Hazard_reprodToxicity", "hazardReproductiveToxicity"},
    {"HazardSpecificTargetOrganToxicity", "Hazard_specTargOrgToxicity", "hazardSpecificTargetOrganToxicity"},
    {"HazardAspirationHazard", "Hazard_aspirationHaz", "hazardAspiration"},
    {"HazardSimpleAsphyxiant", "Hazard_simpleAsphyxiant", "hazardSimpleAsphyxiant"},
    {"HazardNotOtherwiseClassified", "Hazard_notOtherwiseClassified", "hazardNotOtherwiseClassified"},
};

// The named cases, each hazard name of both forms, and the 80 state-field
// names of the facilities and of the chemicals files: "StateText01" in a
// CSV file and "State01Text" in a MER file fill text01 of the state-field
// row of a Texas record, as do the Bool/Checkbox, Number and Date runs
// their columns.
std::vector<NameCase> AllCases()
{
    // The hand-written cases come first, then 23 hazards times two forms gives 46 more, each
    // writing "Y" and expecting "1" in the Chemicals table.
    std::vector<NameCase> cases(std::begin(kNamedCases), std::end(kNamedCases));
    for (const auto& hazard : kHazardNames) {
        cases.push_back({"csv", "Chemicals", hazard[0], "Y", hazard[2], "1"});
        cases.push_back({"mer", "Chemicals", hazard[1], "Y", hazard[2], "1"});
    }
    // One run per state-field type: the CSV word, the MER word (Bool in CSV is Checkbox in MER),
    // the staged column prefix, the value written and the value expected back.
    const struct {
        const char* kind;
        const char* merKind;
        const char* column;
        const char* value;
        const char* staged;
    } runs[] = {{"Text", "Text", "text", "Yes", "Yes"},
                {"Bool", "Checkbox", "bool", "Y", "1"},
                {"Number", "Number", "number", "12.5", "12.5"},
                {"Date", "Date", "date", "2023-05-06", "2023-05-06"}};
    // The file that carries a state-field name and the table its value lands in.
    const struct {
        const char* module;
        const char* table;
    } owners[] = {{"Facilities", "StateFieldsFacilities"}, {"Chemicals", "StateFieldsChemicals"}};
    // 2 owners times 4 runs times 10 numbers gives 80 names per form. Trace owner Chemicals, run
    // Bool, n = 3: CSV "StateBool03" and MER "State03Checkbox" both write "Y" and expect "1" in
    // bool03 of StateFieldsChemicals.
    for (const auto& owner : owners)
        for (const auto& run : runs)
            for (int n = 1; n <= 10; ++n) {
                // n stays within 1..10, so "%02d" yields two digits; the longest column,
                // "number10", needs 9 bytes with its terminator, well within 16.
                char number[8], column[16];
                std::snprintf(number, sizeof number, "%02d", n);
                std::snprintf(column, sizeof column, "%s%02d", run.column, n);
                cases.push_back({"csv", owner.module, std::string("State") + run.kind + number, run.value, column,
                                 run.staged, owner.table});
                cases.push_back({"mer", owner.module, std::string("State") + number + run.merKind, run.value, column,
                                 run.staged, owner.table});
            }
    return cases;
}

// Linear search of kKinds by module name.
const KindFile& KindOf(const std::string& module)
{
    for (const KindFile& kind : kKinds)
        if (kind.module == module)
            return kind;
    // An unknown module records a non-fatal failure and falls back to the Facilities kind, so the
    // run continues and reports every other case.
    ADD_FAILURE() << "no kind " << module;
    return kKinds[0];
}

// Cuts at every comma and keeps empty pieces: "a,,b" gives {"a", "", "b"} and "" gives {""}. There
// is no quoting, so a comma inside a value would split it.
std::vector<std::string> SplitList(const std::string& list)
{
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t comma; (comma = list.find(',', from)) != std::string::npos; from = comma + 1)
        parts.push_back(list.substr(from, comma - from));
    // The piece after the last comma, or the whole string when there is none, is always added.
    parts.push_back(list.substr(from));
    return parts;
}

// ASCII case-insensitive equality, so "RecordID" and "RecordId" count as one column. Lengths are
// compared first because std::equal reads as many characters of b as a has.
bool SameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() &&
        std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
            return std::tolower(x) == std::tolower(y);
        });
}

}  // namespace

// Uses the reader fixture's file writing, reading and query helpers to stage one small set per
// call.
class ImportCsvColumnNames : public ImportCsvReaderTest {
protected:
    // Reads a fresh set of the form: the facility, chemical and contact
    // files of kKinds, and the file of `module` with its base columns;
    // `name` takes the place of a base column of its name or comes last,
    // with `value`. An empty name leaves the file with its base columns.
    // The staged values of the column, in a fresh staging database.
    std::vector<std::string> Stage(const std::string& form, const std::string& module, const std::string& name,
                                   const std::string& value, const std::string& table, const std::string& column)
    {
        // Tearing down before setting up releases the previous set and its staging database, so
        // values staged by an earlier call can't leak into this one; the framework still tears
        // down once more after the test.
        TearDown();
        SetUp();
        // Only CSV sets get the fixture's exported headers; MER sets are written with their
        // columns alone.
        if (form == "csv")
            WriteExportedHeaders();
        // The bases other than `module` come first and `module` comes last, so each kind is
        // written once. Module "Chemicals" gives Facilities, Contacts, Chemicals; module "Phones"
        // gives Facilities, Chemicals, Contacts, Phones.
        std::vector<std::string> modules;
        for (const char* base : {"Facilities", "Chemicals", "Contacts"})
            if (base != module)
                modules.push_back(base);
        modules.push_back(module);
        for (const std::string& written : modules) {
            const KindFile& kind = KindOf(written);
            std::vector<std::string> columns = SplitList(form == "csv" ? kind.csvColumns : kind.merColumns);
            std::vector<std::string> values = SplitList(kind.values);
            // Only the file of the kind under test carries the name; the other files, and every
            // file when the name is empty, keep their base columns and values.
            if (written == module && !name.empty()) {
                // Replacing a matching base column keeps the header free of a repeated name. CSV
                // Facilities "AddressState" with "Kansas" turns the row into
                // "FAVR...,Kansas,Base". CSV Facilities "Name" matches nothing, so it is appended
                // as a fourth column.
                const auto same = std::find_if(columns.begin(), columns.end(),
                                               [&](const std::string& column) { return SameName(column, name); });
                if (same == columns.end()) {
                    columns.push_back(name);
                    values.push_back(value);
                } else {
                    // The distance from begin is the column's index, which is also its value's
                    // index.
                    values[same - columns.begin()] = value;
                }
            }
            // One header line and one data row, joined with commas and without quoting, so every
            // set stages exactly one record per kind.
            std::string header, row;
            for (size_t i = 0; i < columns.size(); ++i) {
                header += (i ? "," : "") + columns[i];
                row += (i ? "," : "") + values[i];
            }
            // For example "Tier2ChemicalInventory.mer" for a MER Chemicals case.
            Write(std::string(kind.stem) + "." + form, header + "\n" + row + "\n");
        }
        // The read must report "ok"; the label names the case so a failed read among hundreds of
        // cases can be found.
        EXPECT_EQ(Read(form), "ok") << form << " " << module << " " << name;
        // Returns every value of the column in the table; callers expect exactly one, so a missing
        // row or a duplicate row both fail the comparison.
        return Column("SELECT " + column + " FROM " + table);
    }
};

// Each accepted name, alone in its file, fills its own column with its
// value, which the file without it leaves otherwise (an id column of the
// base set names the record in both). The cases cover every name the
// readers accept but those that fill no field.
TEST_F(ImportCsvColumnNames, EachNameFillsItsOwnField)
{
    // Built once and shared by the coverage check and the staging loop.
    const std::vector<NameCase> cases = AllCases();

    // A set of exact (module, name) pairs. Duplicates collapse, so each accepted name must be
    // found exactly once. The check runs one way only: a case naming something no processor lists
    // is not flagged here.
    std::set<std::pair<std::string, std::string>> covered;
    for (const NameCase& c : cases)
        covered.insert({c.module, c.name});
    // Names that fill no field still count as covered, so the coverage check does not demand a
    // staging case for them.
    for (const auto& name : kNamesThatFillNoField)
        covered.insert({name[0], name[1]});
    // Every field name of every processor must appear as a case or as a name that fills no field;
    // a name added to a reader without a case fails here.
    for (const auto& processor : MakeImportCsvFileProcessors())
        for (const std::string& name : processor->GetFieldNames())
            EXPECT_EQ(covered.count({processor->GetModuleName(), name}), 1u)
                << processor->GetModuleName() << " " << name << " has no case";

    // What each kind stages without the name, per form.
    std::map<std::string, std::vector<std::string>> without;
    // Each case stages a fresh set twice at most: once with its name and, unless skipped, once
    // without it.
    for (const NameCase& c : cases) {
        const KindFile& kind = KindOf(c.module);
        // State-field cases give their own table; every other case reads the kind's table.
        const std::string table = c.table.empty() ? kind.table : c.table;
        const std::string label = c.form + " " + c.module + " " + c.name;
        const std::vector<std::string> staged = Stage(c.form, c.module, c.name, c.value, table, c.column);
        // A mismatch prints every problem the reader recorded, which usually tells why the value
        // was dropped or changed.
        EXPECT_EQ(staged, std::vector<std::string>{c.staged}) << label << "\n"
                                                              << ::testing::PrintToString(AllProblems());
        // An id column of the base set names the record in both.
        const std::vector<std::string> baseColumns = SplitList(c.form == "csv" ? kind.csvColumns : kind.merColumns);
        const std::vector<std::string> baseValues = SplitList(kind.values);
        bool sameAsBase = false;
        for (size_t i = 0; i < baseColumns.size(); ++i)
            sameAsBase = sameAsBase || (SameName(baseColumns[i], c.name) && baseValues[i] == c.value);
        if (sameAsBase)
            continue;
        // The result without the name depends only on form, module, table and column, so it is
        // cached. The four CSV ContactType cases share "csv Contacts Contacts contactTypes" and
        // stage the base set once.
        const std::string key = c.form + " " + c.module + " " + table + " " + c.column;
        if (without.count(key) == 0)
            without[key] = Stage(c.form, c.module, "", "", table, c.column);
        // If the base set already stages the expected value, the case shows nothing about its
        // name, so the expected value must differ from what the file stages without it.
        EXPECT_NE(without[key], std::vector<std::string>{c.staged}) << label << ": the value is staged without it";
    }
}

}  // namespace importcsv
