// ImportCsvChemicalChildren.cpp
//
// The two kinds that hang under a chemical, read right after the chemicals
// file: storage locations and mixture components. Both check that their
// chemical was registered by the chemicals file.
#include "import/ImportCsvReader.h"

#include "app/InvoraApplication.h"
#include "records/EpcraMixtureComponent.h"
#include "records/EpcraStorageLocation.h"
#include "util/TextHelpers.h"

namespace {

// The parent rule of both kinds; noun starts the message ("storage location ").
template <class Record>
typename ImportCsvTableProcessor<Record>::Action ChemicalReference(const char* noun)
{
    // The returned action stores the referenced chemical id before checking it, so the record
    // keeps that id even when the row is then skipped.
    return [noun](Record& record, std::string& value, CsvRowContext& row) {
        record.parentRecordId = ReadCsvReferenceId(value);
        // An empty reference passes here. A non-empty id must be in the run's
        // recordIds["chemicals"] set, or the row is flagged. For example, parent "CH1" with the
        // set {"CH1"} returns at once, and with an empty set it is reported. operator[] creates an
        // empty set if none exists, and any non-empty reference then fails.
        if (record.parentRecordId.empty() || row.run.recordIds["chemicals"].count(record.parentRecordId) != 0)
            return;
        // noun is joined directly to the record id, so callers pass it with its trailing blank.
        CsvPrintError(row.run,
                      noun + record.recordId +
                          " references a <b>chemical that is not present: " + record.parentRecordId + "</b>",
                      row.moduleName, row.lineNumber, kImportProblemMissingReferencedRecord);
        // The whole row is dropped rather than kept as a row that points at no chemical.
        row.skipRecord = true;
    };
}

template <class Record>
typename ImportCsvTableProcessor<Record>::Action RecordIdWithPrefix(const char* prefix)
{
    // The prefix is passed on to ReadCsvRecordId together with the row's module and line number.
    return [prefix](Record& record, std::string& value, CsvRowContext& row) {
        record.recordId = ReadCsvRecordId(row.run, row.moduleName, prefix, value, row.lineNumber);
    };
}

// ---- storage locations ----------------------------------------------------------

using Location = EpcraStorageLocation;

// A pick-list text corrected by its own corrector.
ImportCsvTableProcessor<Location>::Action LocationText(std::string Location::*member,
                                                       std::string (*correct)(const std::string&))
{
    // The action captures the member pointer and the corrector. A null corrector, as the
    // description uses, stores the cell text unchanged.
    return [member, correct](Location& location, std::string& value, CsvRowContext&) {
        location.*member = correct ? correct(value) : value;
    };
}

// Storage locations accept either of two file names and either of two header spellings. Each alias
// in MakeColumns maps to the same action, so a value is handled the same way whichever spelling
// the file uses.
class ImportCsvStorageLocationsFileProcessor : public ImportCsvTableProcessor<Location> {
public:
    std::string GetModuleName() override { return "StorageLocations"; }
    void GetFileNames(std::vector<std::string>& names) override
    {
        names = {"Tier2ChemInvLocations.csv", "Tier2StorageLocations.csv"};
    }
    CsvFieldType GetStartingField() override { return 314; }

protected:
    std::vector<std::string> RequiredNames(bool mer) override
    {
        // mer selects which header set must be present: the three RecordKey-style names or the two
        // RecordId-style ones.
        if (mer)
            return {"RecordKey", "ChemInInvRecordID", "FacilityRouteRecordID"};
        return {"RecordId", "ChemicalRecordId"};
    }
    void EndRow(Location& location, CsvRowContext& row) override
    {
        // This runs once the row's columns have been read, and leaves the check for missing ids to
        // SkipCsvRowWithoutIds.
        SkipCsvRowWithoutIds(location, row, "storage location");
    }

private:
    std::vector<Column> MakeColumns() const override
    {
        const Action recordId = RecordIdWithPrefix<Location>("CLVR");
        const Action chemical = ChemicalReference<Location>("storage location ");
        const Action type = LocationText(&Location::storageType, InvoraApplication::ImportAutoCorrectStorageType);
        const Action description = LocationText(&Location::locationDescription, nullptr);
        const Action pressure = LocationText(&Location::pressure, InvoraApplication::ImportAutoCorrectPressure);
        const Action temperature =
            LocationText(&Location::temperature, InvoraApplication::ImportAutoCorrectTemperature);
        // A default-constructed action marks a column that is recognized but whose value is
        // dropped, such as FacilityRouteRecordID and LastModified.
        const Action ignored;
        return {
            {"RecordId", recordId},
            {"RecordKey", recordId},
            {"ChemicalRecordId", chemical},
            {"ChemInInvRecordID", chemical},
            {"FacilityRouteRecordID", ignored},
            {"Type", type},
            {"LocationType", type},
            {"Description", description},
            {"Location", description},
            {"Pressure", pressure},
            {"LocationPressure", pressure},
            {"Temperature", temperature},
            {"LocationTemperature", temperature},
            {"Amount",
             [](Location& location, std::string& value, CsvRowContext& row) {
                 // The amount text goes through SetCsvDoubleValue, which is given the column name
                 // "Amount" and the line number for its messages.
                 SetCsvDoubleValue(row.run, location.amount.amount, value, row.moduleName, "Amount", row.lineNumber);
             }},
            {"AmountUnit",
             [](Location& location, std::string& value, CsvRowContext&) {
                 // The unit is corrected without any message; whatever the corrector returns is
                 // stored.
                 location.amount.unit = InvoraApplication::ImportAutoCorrectAmountUnits(value);
             }},
            {"LastModified", ignored},
        };
    }
};

// ---- mixture components ---------------------------------------------------------

using Component = EpcraMixtureComponent;

// "weight", "volume" or empty: another text would be a value the export
// writes into an attribute that only takes those two.
void ReadWeightOrVolume(Component& component, std::string& value, CsvRowContext& row)
{
    // An empty cell leaves the field untouched, with no correction and no message.
    if (value.empty())
        return;
    std::string& field = component.componentPercentage.weightOrVolume;
    field = InvoraApplication::ImportAutoCorrectWeightOrVolume(value);
    // A corrected value is accepted if it is blank or is "weight" or "volume" in any letter case.
    // For example, "Weight" is kept as it stands.
    if (StringIsEmptyOrWhitespace(field) || StringsAreEqualCaseInsensitive(field, "weight") ||
        StringsAreEqualCaseInsensitive(field, "volume"))
        return;
    // Only a prefix of the offending value, cut by Utf8Prefix at 200, goes into the message.
    CsvPrintError(row.run,
                  "Mixture component <b>weightOrVolume attribute is neither \"weight\" nor \"volume\": " +
                      Utf8Prefix(field, 200) + "</b>",
                  row.moduleName, row.lineNumber, kImportProblemUnrecognizedConstant);
    // The unrecognized text is not kept, so the component ends up with an empty weight-or-volume
    // value.
    field.clear();
}

// Like storage locations, mixture components accept two file names and two header spellings that
// share one action per field.
class ImportCsvMixtureComponentsFileProcessor : public ImportCsvTableProcessor<Component> {
public:
    std::string GetModuleName() override { return "MixtureComponents"; }
    void GetFileNames(std::vector<std::string>& names) override
    {
        names = {"Tier2ChemInvMixtures.csv", "Tier2MixtureComponents.csv"};
    }
    CsvFieldType GetStartingField() override { return 330; }

protected:
    std::vector<std::string> RequiredNames(bool mer) override
    {
        if (mer)
            return {"RecordKey", "ChemInvRecID", "FacilityRouteRecordID"};
        return {"RecordId", "ChemicalRecordID"};
    }
    void EndRow(Component& component, CsvRowContext& row) override
    {
        SkipCsvRowWithoutIds(component, row, "mixture component");
    }

private:
    std::vector<Column> MakeColumns() const override
    {
        const Action recordId = RecordIdWithPrefix<Component>("CMVR");
        const Action chemical = ChemicalReference<Component>("Mixture component ");
        const Action name = [](Component& component, std::string& value, CsvRowContext&) {
            // The component name is stored exactly as read, with no correction.
            component.componentName = value;
        };
        const Action casNumber = [](Component& component, std::string& value, CsvRowContext&) {
            // ImportAutoCorrectCasNumber is called without a validity flag. Text that fails the
            // shape or checksum test is kept as typed, with no message. Text that passes is stored
            // rebuilt from its digits; for example, "CAS 0007732-18-5" loses its word and leading
            // zeros.
            component.casNumber = InvoraApplication::ImportAutoCorrectCasNumber(value);
        };
        const Action ehs = [](Component& component, std::string& value, CsvRowContext& row) {
            // Ehs goes through SetCsvTwoStateBoolean, which is given the column name and the line
            // number for its messages.
            SetCsvTwoStateBoolean(row.run, component.ehs, value, row.moduleName, "Ehs", row.lineNumber);
        };
        const Action maxAmountCode = [](Component& component, std::string& value, CsvRowContext& row) {
            SetCsvAmountCode(row.run, component.maxAmountCode, value, row.moduleName, "MaxAmountCode", row.lineNumber);
        };
        const Action ignored;
        return {
            {"RecordId", recordId},
            {"RecordKey", recordId},
            {"ChemicalRecordID", chemical},
            {"ChemInvRecID", chemical},
            {"FacilityRouteRecordID", ignored},
            {"ComponentName", name},
            {"MxChem", name},
            {"CasNumber", casNumber},
            {"MxCAS", casNumber},
            {"Ehs", ehs},
            {"MxEHS", ehs},
            {"MaxAmountCode", maxAmountCode},
            {"MxMaxAmountCode", maxAmountCode},
            {"Percentage",
             [](Component& component, std::string& value, CsvRowContext& row) {
                 // The percentage sits in componentPercentage beside weightOrVolume, which
                 // ReadWeightOrVolume fills.
                 SetCsvDoubleValue(row.run, component.componentPercentage.componentPercentage, value, row.moduleName,
                                   "Percentage", row.lineNumber);
             }},
            {"WeightOrVolume", ReadWeightOrVolume},
            {"WtVol", ReadWeightOrVolume},
            {"MxLastModified", ignored},
        };
    }
};

}  // namespace

// Each factory returns its processor through the ImportCsvFileProcessor base, so callers see only
// that interface.
std::unique_ptr<ImportCsvFileProcessor> MakeImportCsvStorageLocationsFileProcessor()
{
    return std::make_unique<ImportCsvStorageLocationsFileProcessor>();
}

std::unique_ptr<ImportCsvFileProcessor> MakeImportCsvMixtureComponentsFileProcessor()
{
    return std::make_unique<ImportCsvMixtureComponentsFileProcessor>();
}
