// DatabaseRevalidationChemicals.cpp
//
// The chemical steps of the whole-database revalidation: facts about each
// chemical, its storage locations and mixture components validated row by
// row, then the chemicals with what their children found, and the chemical
// summaries the facility rules read instead of the chemicals.
#include "validation/DatabaseRevalidation.h"

#include "database/Cache.h"
#include "database/DatabaseManager.h"
#include "database/SqliteRows.h"
#include "records/EpcraChemical.h"
#include "util/TextHelpers.h"
#include "validation/DatabaseValidationProblemCounts.h"
#include "validation/StoredRowReader.h"

namespace {

using Problems = std::vector<DatabaseRecord::ValidationProblem>;

// NULL and any stored value other than 1 are unset, as the chemical record
// reads its yes/no columns.
bool ColumnIsOne(sqlite3_stmt* stmt, int column)
{
    return sqlite3_column_type(stmt, column) != SQLITE_NULL && sqlite3_column_int64(stmt, column) == 1;
}

}  // namespace

DatabaseRevalidation::ChemicalFacts* DatabaseRevalidation::FactsOfChemical(const std::string& chemicalId)
{
    if (_lastChemicalFacts && chemicalId == _lastChemicalId)
        return _lastChemicalFacts;
    // Child rows are mostly entered with their chemical, in its order.
    const size_t next = _lastChemicalFacts ? _lastChemicalFacts->row + 1 : 0;
    ChemicalFacts* facts = nullptr;
    if (next < _chemicalFactsInRowOrder.size() && _chemicalFactsInRowOrder[next]->first == chemicalId) {
        facts = &_chemicalFactsInRowOrder[next]->second;
    } else {
        const auto found = _chemicalFacts.find(chemicalId);
        if (found == _chemicalFacts.end())
            return nullptr;
        facts = &found->second;
    }
    _lastChemicalId = chemicalId;
    _lastChemicalFacts = facts;
    if (facts->facilityState.empty())
        facts->facilityState = Cache::GetFacilityState(_db, facts->facilityId);
    return facts;
}

void DatabaseRevalidation::NoteChildFlags(ChemicalFacts* facts, uint32_t flags)
{
    if (!facts)
        return;
    facts->childError = facts->childError || (flags & 0xFF00) != 0;
    facts->childWarning = facts->childWarning || (flags & 0x00FF) != 0;
}

std::string DatabaseRevalidation::ReadChemicalFacts()
{
    PrintMessage("(3) Reading chemicals to get below reporting thresholds and max amount code ...",
                 kPrintStopwatchSuffix);
    // Only the columns these facts need: the whole rows are read once more
    // when the chemicals themselves are validated.
    const char query[] = "SELECT recordId, parentRecordId, ehs, belowReportingThresholds, "
                         "confidentialStorageLocs, maxAmountCode FROM chemicals";
    CachedStatement stmt(_db, query);
    if (!stmt.Ok())
        return PrintError(std::string("RevalidateDatabase() unable to prepare statement '") + query +
                          "': " + sqlite3_errmsg(_db));
    auto readRow = [&](sqlite3_stmt* row) {
        // A later row of the same chemical replaces the earlier one.
        auto& entry = *_chemicalFacts.emplace(SqliteColumnText(row, 0), ChemicalFacts()).first;
        _chemicalFactsInRowOrder.push_back(&entry);
        ChemicalFacts& facts = entry.second;
        facts = ChemicalFacts();
        facts.row = _chemicalFactsInRowOrder.size() - 1;
        facts.facilityId = SqliteColumnText(row, 1);
        if (ColumnIsOne(row, 2))
            _facilitiesWithEhsChemical.insert(facts.facilityId);
        facts.belowThresholds = ColumnIsOne(row, 3);
        facts.confidentialLocations = ColumnIsOne(row, 4);
        facts.maxAmountCode = SqliteColumnText(row, 5);
    };
    return StepRows(stmt.Statement(), "RevalidateDatabase()", readRow);
}

std::string DatabaseRevalidation::ValidateStorageLocations()
{
    PrintMessage("(4a) Reading storage locations ...", kPrintStopwatchSuffix);
    // One chemical and one problem list serve every row; only the facts
    // the chemical is given vary.
    EpcraChemical validating;
    Problems problems;
    return ForEachStoredRecord<EpcraStorageLocation>(
        _db, "storageLocations", "storage location", [&](EpcraStorageLocation& location) {
            ChemicalFacts* facts = FactsOfChemical(location.parentRecordId);
            validating.belowReportingThresholds = facts && facts->belowThresholds;
            validating.confidentialStorageLocs = facts && facts->confidentialLocations;
            problems.clear();
            DatabaseRecord::ValidationProblem problem("chemicals", "");
            validating.ValidateStorageLocation(location, problems, problem, facts ? facts->facilityState.c_str() : "");
            NoteChildFlags(facts, EpcraChemical::GetCombinedValidationFlags(problems));
            if (facts)
                facts->hasLocation = true;
        });
}

std::string DatabaseRevalidation::ValidateMixtureComponents()
{
    PrintMessage("(4b) Reading mixture components ...", kPrintStopwatchSuffix);
    EpcraChemical validating;
    Problems problems;
    return ForEachStoredRecord<EpcraMixtureComponent>(
        _db, "mixtureComponents", "mixture component", [&](EpcraMixtureComponent& component) {
            ChemicalFacts* facts = FactsOfChemical(component.parentRecordId);
            if (facts) {
                facts->hasEhsComponent = facts->hasEhsComponent || component.ehs == 1;
                ++facts->componentCount;
            }
            validating.belowReportingThresholds = facts && facts->belowThresholds;
            validating.confidentialStorageLocs = facts && facts->confidentialLocations;
            if (facts)
                validating.maxAmountCode = facts->maxAmountCode;
            else
                validating.maxAmountCode.clear();
            problems.clear();
            DatabaseRecord::ValidationProblem problem("chemicals", "");
            validating.ValidateMixtureComponent(component, problems, problem,
                                                facts ? facts->facilityState.c_str() : "");
            NoteChildFlags(facts, EpcraChemical::GetCombinedValidationFlags(problems));
        });
}

std::string DatabaseRevalidation::ReadChemicalStateFields()
{
    PrintMessage("(5a) Reading chemical state fields ...", kPrintStopwatchSuffix);
    return ForEachStoredRecord<EpcraStateFieldsChemicals>(
        _db, "stateFieldsChemicals", "chemical state fields",
        [this](EpcraStateFieldsChemicals& fields) { _chemicalStateFields[fields.parentRecordId] = fields; });
}

std::string DatabaseRevalidation::ValidateChemicals()
{
    PrintMessage("(5b) Reading chemicals ...", kPrintStopwatchSuffix);
    IdSet errors;
    IdSet warnings;
    const ChemicalFacts noFacts;
    Problems problems;
    size_t row = 0;
    std::string stateOfFacility;
    std::string lastFacilityId;
    FacilityChemicalInfo* lastInfo = nullptr;
    bool lastHasNotes = false;
    const std::string status =
        ForEachStoredRecord<EpcraChemical>(_db, "chemicals", "chemical", [&](EpcraChemical& chemical) {
            const std::string& id = chemical.recordId;
            const std::string& facilityId = chemical.parentRecordId;
            const auto fields = _chemicalStateFields.find(id);
            if (fields != _chemicalStateFields.end())
                chemical.stateFieldsChemicals = fields->second;
            // A facility's chemicals mostly come together: its summary and
            // notes are looked up once for the run of them.
            if (!lastInfo || facilityId != lastFacilityId) {
                lastFacilityId = facilityId;
                lastInfo = &_chemicalInfoByFacility[facilityId];
                lastHasNotes = _facilitiesWithNotes.count(facilityId) != 0;
            }
            FacilityChemicalInfo& info = *lastInfo;
            ++info.numChemicals;
            if (chemical.ehs == 1)
                ++info.numEhsChemicals;
            if (chemical.belowReportingThresholds) {
                ++info.numBelowThresholds;
                if (chemical.ehs == 1)
                    ++info.numEhsBelowThresholds;
            }
            // text08 is the "Carrier" field of the states that have one.
            if (!StringIsEmptyOrWhitespace(chemical.stateFieldsChemicals.textValues[7]))
                ++info.numCarrierListed;
            // The chemical rules only ask whether the facility has notes.
            if (lastHasNotes)
                chemical.facilityNotes = "x";
            const ChemicalFacts* known = nullptr;
            if (row < _chemicalFactsInRowOrder.size() && _chemicalFactsInRowOrder[row]->first == id) {
                known = &_chemicalFactsInRowOrder[row]->second;
            } else {
                const auto found = _chemicalFacts.find(id);
                if (found != _chemicalFacts.end())
                    known = &found->second;
            }
            ++row;
            const ChemicalFacts& facts = known ? *known : noFacts;
            // A child row has usually looked the state up already.
            const bool stateKnown = !facts.facilityState.empty() && facts.facilityId == facilityId;
            if (!stateKnown)
                stateOfFacility = Cache::GetFacilityState(_db, facilityId);
            const std::string& state = stateKnown ? facts.facilityState : stateOfFacility;
            problems.clear();
            ChildRecordOrder order;
            chemical.Validate(_db, problems, order, state.c_str(), false, false, facts.hasEhsComponent,
                              facts.componentCount);
            const uint32_t flags = EpcraChemical::GetCombinedValidationFlags(problems);
            const bool missingLocations = !chemical.belowReportingThresholds && !facts.hasLocation;
            if ((flags & 0xFF00) || facts.childError || missingLocations) {
                errors.insert(id);
                _facilitiesWithChildErrors.insert(facilityId);
            }
            if ((flags & 0x00FF) || facts.childWarning) {
                warnings.insert(id);
                _facilitiesWithChildWarnings.insert(facilityId);
            }
        });
    if (status != "ok")
        return status;
    if (_counts) {
        _counts->chemicalsErrors += static_cast<int>(errors.size());
        _counts->chemicalsWarnings += static_cast<int>(warnings.size());
    }
    const std::string marked = MarkTable("chemicals", errors, warnings);
    _chemicalFactsInRowOrder.clear();
    _chemicalFacts.clear();
    _lastChemicalFacts = nullptr;
    _chemicalStateFields.clear();
    _facilitiesWithNotes.clear();
    return marked;
}
