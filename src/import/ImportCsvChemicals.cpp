// ImportCsvChemicals.cpp
//
// The chemicals file of a CSV or MER set: one chemical of one facility per
// row, with its amounts and range codes, property and hazard flags and its
// state-field values. Its ids are kept for the storage locations and mixture
// components read after it.
#include "import/ImportCsvReader.h"

#include "app/InvoraApplication.h"
#include "records/EpcraChemical.h"
#include "util/TextHelpers.h"

namespace {

using Chemical = EpcraChemical;
using Processor = ImportCsvTableProcessor<Chemical>;
using Action = Processor::Action;
using Column = Processor::Column;

// The CSV and MER names of the 23 hazard columns, in hazard index order.
const char* const kHazardColumnNames[][2] = {
    {"HazardExplosive", "Hazard_explosive"},
    {"HazardFlammable", "Hazard_flammable"},
    {"HazardOxidizer", "Hazard_oxidizer"},
    {"HazardSelfReactive", "Hazard_selfReactive"},
    {"HazardPyrophoricLiquidOrSolid", "Hazard_pyrophoricLiqSol"},
    {"HazardPyrophoricGas", "Hazard_pyrophoricGas"},
    {"HazardSelfHeating", "Hazard_selfHeating"},
    {"HazardOrganicPeroxide", "Hazard_organicPeroxide"},
    {"HazardCorrosiveToMetal", "Hazard_corrosiveToMetal"},
    {"HazardCompressedGas", "Hazard_gasUnderPressure"},
    {"HazardWaterContactEmitsFlammableGas", "Hazard_icwwEmitsFlammableGas"},
    {"HazardCombustibleDust", "Hazard_combustibleDust"},
    {"HazardAcuteToxicity", "Hazard_acuteToxicity"},
    {"HazardSkinCorrosionOrIrritation", "Hazard_skinCorrosion"},
    {"HazardSeriousEyeDamageOrIrritation", "Hazard_seriousEyeDamage"},
    {"HazardRespiratoryOrSkinSensitization", "Hazard_respOrSkinSensitization"},
    {"HazardGermCellMutagenicity", "Hazard_germCellMutagenicity"},
    {"HazardCarcinogen", "Hazard_carcinogen"},
    {"HazardReproductiveToxicity", "Hazard_reprodToxicity"},
    {"HazardSpecificTargetOrganToxicity", "Hazard_specTargOrgToxicity"},
    {"HazardAspirationHazard", "Hazard_aspirationHaz"},
    {"HazardSimpleAsphyxiant", "Hazard_simpleAsphyxiant"},
    {"HazardNotOtherwiseClassified", "Hazard_notOtherwiseClassified"},
};
constexpr int kHazardColumnCount = sizeof(kHazardColumnNames) / sizeof(kHazardColumnNames[0]);

// Builds an action that copies the cell text into the given string member as it stands. Column
// names that mean the same field share one such action, so the CSV and MER forms fill the same
// member.
Action Text(std::string Chemical::*member)
{
    return [member](Chemical& chemical, std::string& value, CsvRowContext&) { chemical.*member = value; };
}

// Builds an action for a yes/no property that only knows two states. Problems are reported under
// the fixed name "Chemicals" and the given label, not under the row's module name.
Action Property(bool Chemical::*member, const char* label)
{
    return [member, label](Chemical& chemical, std::string& value, CsvRowContext& row) {
        SetCsvTwoStateBoolean(row.run, chemical.*member, value, "Chemicals", label, row.lineNumber);
    };
}

// Builds an action that parses the cell as a number into the given member. The label is the CSV
// column name, so a problem in "AveAmount" is still reported as "AveDailyAmount", the same as in
// its CSV alias.
Action Amount(double Chemical::*member, const char* label)
{
    return [member, label](Chemical& chemical, std::string& value, CsvRowContext& row) {
        SetCsvDoubleValue(row.run, chemical.*member, value, row.moduleName, label, row.lineNumber);
    };
}

// Builds an action that stores a range code for an amount. Problems are reported under the row's
// module and the CSV form of the label, whichever alias the cell came from.
Action AmountCode(std::string Chemical::*member, const char* label)
{
    return [member, label](Chemical& chemical, std::string& value, CsvRowContext& row) {
        SetCsvAmountCode(row.run, chemical.*member, value, row.moduleName, label, row.lineNumber);
    };
}

// Builds an action for one hazard flag. The index is the row of kHazardColumnNames, so the CSV and
// MER columns for one hazard set the same flag. The column name is passed as given, so a problem
// names the form actually read.
Action Hazard(int index, const char* columnName)
{
    return [index, columnName](Chemical& chemical, std::string& value, CsvRowContext& row) {
        SetCsvChemicalHazardBoolean(row.run, chemical, value, columnName, index, row.lineNumber);
    };
}

// Reads the chemical's own id, with "CVVR" passed to the shared id reader, and registers it in the
// run's "chemicals" set. The storage-location and mixture-component files, read later, look their
// parents up in that set.
void ReadRecordId(Chemical& chemical, std::string& value, CsvRowContext& row)
{
    chemical.recordId = ReadCsvRecordId(row.run, row.moduleName, "CVVR", value, row.lineNumber);
    // Kept even when the row is skipped later: its children then find their
    // parent and are not reported a second time.
    row.run.recordIds["chemicals"].insert(chemical.recordId);
}

// Reads the parent facility id. The facilities file must already have registered it. An empty id
// passes here without a message. An unknown id is reported, and the row is dropped.
void ReadFacilityId(Chemical& chemical, std::string& value, CsvRowContext& row)
{
    chemical.parentRecordId = ReadCsvReferenceId(value);
    if (chemical.parentRecordId.empty() || row.run.recordIds["facilities"].count(chemical.parentRecordId) != 0)
        return;
    CsvPrintError(row.run,
                  "chemical " + chemical.recordId +
                      " references a <b>facility that is not present: " + chemical.parentRecordId + "</b>",
                  row.moduleName, row.lineNumber, kImportProblemMissingReferencedRecord);
    row.skipRecord = true;
    // Undoes the count that BeginRow added for this row, so the chemicals count does not include
    // rows dropped for a missing facility.
    --gQVF._importRecordCounts.chemicals;
}

// An empty EHS answer stays unanswered instead of becoming a no.
void ReadEhs(Chemical& chemical, std::string& value, CsvRowContext& row)
{
    // Text that is not a boolean form is reported, and ehs is left untouched instead of being set.
    if (!IsCsvBooleanString(value)) {
        CsvPrintError(row.run, CsvTrueFalseProblem("Ehs", value), row.moduleName, row.lineNumber,
                      kImportProblemBooleanForm);
        return;
    }
    // Only a definite answer is stored. -1 marks a boolean string that gives no answer, and it
    // leaves ehs as it was.
    const int answer = GetCsvBooleanValue(value);
    if (answer != -1)
        chemical.ehs = static_cast<int8_t>(answer);
}

// Accessor handed to AddStateFieldImportColumns, so the generic state-field columns can reach the
// chemical's own block of state-field values.
EpcraStateFields& StateFieldsOf(Chemical& chemical)
{
    return chemical.stateFieldsChemicals;
}

// Maps each accepted column name, in its CSV and in its MER form, to the action that fills the
// chemical. The fixed columns come first, then 46 hazard columns, then the state-field columns.
std::vector<Column> ChemicalColumns()
{
    // The CAS number goes through the application's autocorrection before it is stored, so a
    // mistyped number can still match.
    const Action casNumber = [](Chemical& chemical, std::string& value, CsvRowContext&) {
        chemical.casNumber = InvoraApplication::ImportAutoCorrectCasNumber(value);
    };
    const Action lastModified = [](Chemical& chemical, std::string& value, CsvRowContext& row) {
        SetCsvLastModified(row.run, chemical.lastModified, value, row.moduleName, row.lineNumber);
    };
    const Action daysOnSite = [](Chemical& chemical, std::string& value, CsvRowContext& row) {
        SetCsvIntegerValue(row.run, chemical.daysOnSite, value, row.moduleName, "DaysOnSite", row.lineNumber);
    };
    // An empty Action. Columns paired with it are named in the table, but their cells set nothing
    // on the chemical.
    const Action ignored;
    std::vector<Column> columns = {
        {"RecordId", ReadRecordId},
        {"ChemInvRecordID", ReadRecordId},
        {"FacilityRecordId", ReadFacilityId},
        {"CFacilityRouteRecordID", ReadFacilityId},
        {"ChemicalName", Text(&Chemical::chemName)},
        {"EnteredChemName", Text(&Chemical::chemName)},
        {"CasNumber", casNumber},
        {"CiCAS", casNumber},
        {"SameAsLastYear", Property(&Chemical::sameAsLastYear, "SameAsLastYear")},
        {"ChemSameAsLastYr", Property(&Chemical::sameAsLastYear, "SameAsLastYear")},
        {"LastModified", lastModified},
        {"CiLastModified", lastModified},
        {"DaysOnSite", daysOnSite},
        {"AveDailyAmount", Amount(&Chemical::aveAmount, "AveDailyAmount")},
        {"AveAmount", Amount(&Chemical::aveAmount, "AveDailyAmount")},
        {"AveDailyAmountCode", AmountCode(&Chemical::aveAmountCode, "AveDailyAmountCode")},
        {"AveAmountCode", AmountCode(&Chemical::aveAmountCode, "AveDailyAmountCode")},
        {"MaxAmount", Amount(&Chemical::maxAmount, "MaxAmount")},
        {"MaxAmountCode", AmountCode(&Chemical::maxAmountCode, "MaxAmountCode")},
        {"MaxAmountLargestContainer", Amount(&Chemical::maxAmtLargestContainer, "MaxAmountLargestContainer")},
        {"MaxAmtContainer", Amount(&Chemical::maxAmtLargestContainer, "MaxAmountLargestContainer")},
        {"BelowReportingThresholds", Property(&Chemical::belowReportingThresholds, "BelowReportingThresholds")},
        {"Ehs", ReadEhs},
        {"CiEHSChemical", ReadEhs},
        {"Gas", Property(&Chemical::gas, "Gas")},
        {"Liquid", Property(&Chemical::liquid, "Liquid")},
        {"Solid", Property(&Chemical::solid, "Solid")},
        {"Pure", Property(&Chemical::pure, "Pure")},
        {"Mixture", Property(&Chemical::mixture, "Mixture")},
        {"ConfidentialStorageLocations", Property(&Chemical::confidentialStorageLocs, "ConfidentialStorageLocations")},
        {"ConfidentialStorageLocs", Property(&Chemical::confidentialStorageLocs, "ConfidentialStorageLocations")},
        {"TradeSecret", Property(&Chemical::tradeSecret, "TradeSecret")},
        {"StateLabelCode", ignored},
        {"State1ContactField", ignored},
    };
    // Form 0 takes the CSV names and form 1 the MER names. With 23 hazards, this adds 23 × 2 = 46
    // columns: all CSV ones first, then all MER ones, each in hazard index order.
    for (int form = 0; form < 2; ++form)
        for (int k = 0; k < kHazardColumnCount; ++k)
            columns.push_back({kHazardColumnNames[k][form], Hazard(k, kHazardColumnNames[k][form])});
    // State-field columns are appended last and reach their values through StateFieldsOf.
    AddStateFieldImportColumns<Chemical>(columns, StateFieldsOf);
    return columns;
}

// The processor for the chemicals file. It supplies the column table and the required names, and
// it keeps the chemicals count in step with the rows that are kept.
class ImportCsvChemicalsFileProcessor : public Processor {
public:
    std::string GetModuleName() override { return "Chemicals"; }
    void GetFileNames(std::vector<std::string>& names) override
    {
        // Either of these two file names is accepted for the chemicals file.
        names = {"Tier2ChemicalsInInventory.csv", "Tier2ChemicalInventory.csv"};
    }
    CsvFieldType GetStartingField() override { return 154; }

protected:
    std::vector<Column> MakeColumns() const override { return ChemicalColumns(); }
    // A file must have both its id column and its facility column. The names depend on whether the
    // set is MER or plain CSV.
    std::vector<std::string> RequiredNames(bool mer) override
    {
        if (mer)
            return {"ChemInvRecordID", "CFacilityRouteRecordID"};
        return {"RecordId", "FacilityRecordId"};
    }
    // Each row is counted as it starts. ReadFacilityId takes the count back for a row it drops.
    void BeginRow(Chemical&, CsvRowContext&) override { ++gQVF._importRecordCounts.chemicals; }
    // A row is dropped here when it still lacks the ids it needs after all its columns are read.
    // "chemical ID" is the wording passed for the message.
    void EndRow(Chemical& chemical, CsvRowContext& row) override { SkipCsvRowWithoutIds(chemical, row, "chemical ID"); }
};

}  // namespace

// Factory that hands the chemicals processor to the reader as its base type.
std::unique_ptr<ImportCsvFileProcessor> MakeImportCsvChemicalsFileProcessor()
{
    return std::make_unique<ImportCsvChemicalsFileProcessor>();
}
