// DatabaseRevalidationChemicals.cpp
//
// The chemical steps of the whole-database revalidation: the component
// counts the chemical rules need, the chemicals validated once as their rows
// are read (keeping the facts their children need and the chemical
// summaries the facility rules read instead of the chemicals), the storage
// locations and mixture components validated row by row against those
// facts, and the chemicals' flags with what their children found.
#include "validation/DatabaseRevalidation.h"

#include "database/Cache.h"
#include "database/DatabaseManager.h"
#include "database/SqliteRows.h"
#include "records/EpcraChemical.h"
#include "util/TextHelpers.h"
#include "validation/DatabaseValidationProblemCounts.h"
#include "validation/RowBatchWork.h"
#include "validation/StoredRowReader.h"

namespace {

using Problems = std::vector<DatabaseRecord::ValidationProblem>;

// The yes/no byte the record keeps of an integer column: NULL and negative
// values are unanswered, larger ones keep their lowest byte.
bool StoredByteIsOne(const StatementRow& row, int column)
{
    if (row.IsNull(column))
        return false;
    const long long value = row.Int64(column);
    return value >= 0 && static_cast<int8_t>(static_cast<int>(value)) == 1;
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
        if (found == _chemicalFacts.end() || !found->second.facility)
            return nullptr;
        facts = &found->second;
    }
    _lastChemicalId = chemicalId;
    _lastChemicalFacts = facts;
    return facts;
}

DatabaseRevalidation::ChemicalFactsMap::value_type&
DatabaseRevalidation::ChemicalFactsEntry(std::string_view chemicalId)
{
    const auto found = _chemicalFacts.find(chemicalId);
    if (found != _chemicalFacts.end())
        return *found;
    ChemicalFactsMap::value_type& entry = *_chemicalFacts.emplace(_chemicalIds.Hold(chemicalId), ChemicalFacts()).first;
    _chemicalFactsInCreationOrder.push_back(&entry);
    return entry;
}

DatabaseRevalidation::ChemicalFactsMap::value_type&
DatabaseRevalidation::ChemicalFactsOfRow(const std::string& chemicalId, size_t& nextCreated)
{
    // The components were mostly entered with their chemicals, so the
    // chemicals' rows mostly meet the entries in the order they were made.
    if (nextCreated < _chemicalFactsInCreationOrder.size() &&
        _chemicalFactsInCreationOrder[nextCreated]->first == chemicalId)
        return *_chemicalFactsInCreationOrder[nextCreated++];
    return ChemicalFactsEntry(chemicalId);
}

void DatabaseRevalidation::NoteChildFlags(ChemicalFacts* facts, uint32_t flags)
{
    if (!facts)
        return;
    facts->childError = facts->childError || (flags & 0xFF00) != 0;
    facts->childWarning = facts->childWarning || (flags & 0x00FF) != 0;
}

std::string DatabaseRevalidation::ReadMixtureComponentCounts()
{
    PrintMessage("(3) Counting mixture components of each chemical ...", kPrintStopwatchSuffix);
    // The chemical rules need only how many components a chemical has and
    // whether one of them is an EHS; the components themselves are
    // validated once the chemicals' facts are known.
    // Every chemical gets an entry: made at once, the map is not rebuilt
    // as it grows.
    _chemicalFacts.reserve(RowsOfTableAtMost(_db, "Chemicals"));
    StoredRowStatement stmt(_db, "SELECT parentRecordId, ehs FROM mixtureComponents");
    if (stmt.Status() != "ok")
        return stmt.Status();
    std::string lastId;
    ChemicalFacts* last = nullptr;
    auto readRow = [&](const StatementRow& row) {
        // The id is compared where SQLite holds it; a copy is made only
        // when the chemical changes.
        const std::string_view id = row.View(0);
        if (!last || id != lastId) {
            lastId.assign(id.data(), id.size());
            last = &ChemicalFactsEntry(id).second;
        }
        last->hasEhsComponent = last->hasEhsComponent || StoredByteIsOne(row, 1);
        ++last->componentCount;
    };
    return stmt.First().EachRow(readRow);
}

template <class Child, class Check, class NoteRow>
std::string DatabaseRevalidation::ValidateChemicalChildren(const std::string& kind, Check check, NoteRow noteRow)
{
    RowBatchWork work;
    std::vector<ChemicalFacts*> factsOfRows;
    std::vector<uint32_t> flagsOfRows;
    return ForEachStoredBatch<Child>(_db, kind, kUnreadChildColumns, [&](std::vector<Child>& batch) {
        factsOfRows.clear();
        for (const Child& child : batch)
            factsOfRows.push_back(FactsOfChemical(child.parentRecordId));
        flagsOfRows.assign(batch.size(), 0);
        work.Run(batch.size(), [&](size_t first, size_t end) {
            // One chemical and one problem list serve each part's rows; only
            // the facts the chemical is given vary.
            EpcraChemical validating;
            Problems problems;
            for (size_t row = first; row < end; ++row) {
                const ChemicalFacts* facts = factsOfRows[row];
                validating.belowReportingThresholds = facts && facts->belowThresholds;
                validating.confidentialStorageLocs = facts && facts->confidentialLocations;
                problems.clear();
                DatabaseRecord::ValidationProblem problem("chemicals", "");
                check(validating, batch[row], facts, problems, problem,
                      facts ? facts->facility->second.state.c_str() : "");
                flagsOfRows[row] = EpcraChemical::GetCombinedValidationFlags(problems);
            }
        });
        for (size_t row = 0; row < batch.size(); ++row) {
            NoteChildFlags(factsOfRows[row], flagsOfRows[row]);
            noteRow(factsOfRows[row]);
        }
    });
}

std::string DatabaseRevalidation::ValidateStorageLocations()
{
    PrintMessage("(4a) Reading storage locations ...", kPrintStopwatchSuffix);
    return ValidateChemicalChildren<EpcraStorageLocation>(
        "storage location",
        [](EpcraChemical& validating, EpcraStorageLocation& location, const ChemicalFacts*, Problems& problems,
           DatabaseRecord::ValidationProblem& problem,
           const char* state) { validating.ValidateStorageLocation(location, problems, problem, state); },
        [](ChemicalFacts* facts) {
            if (facts)
                facts->hasLocation = true;
        });
}

std::string DatabaseRevalidation::ValidateMixtureComponents()
{
    PrintMessage("(4b) Reading mixture components ...", kPrintStopwatchSuffix);
    return ValidateChemicalChildren<EpcraMixtureComponent>(
        "mixture component",
        [](EpcraChemical& validating, EpcraMixtureComponent& component, const ChemicalFacts* facts,
           Problems& problems, DatabaseRecord::ValidationProblem& problem, const char* state) {
            if (facts)
                validating.maxAmountCode = facts->maxAmountCode;
            else
                validating.maxAmountCode.clear();
            validating.ValidateMixtureComponent(component, problems, problem, state);
        },
        [](ChemicalFacts*) {});
}

std::string DatabaseRevalidation::ReadChemicalStateFields()
{
    PrintMessage("(5a) Reading chemical state fields ...", kPrintStopwatchSuffix);
    // A chemical's read takes the first of its rows in row order: a later
    // one is left out here as well.
    return ForEachStoredRecord<EpcraStateFieldsChemicals>(
        _db, "chemical state fields", kUnreadColumns,
        [this](EpcraStateFieldsChemicals& fields) { _chemicalStateFields.try_emplace(fields.parentRecordId, fields); });
}

std::string DatabaseRevalidation::ValidateChemicals()
{
    PrintMessage("(5b) Reading chemicals ...", kPrintStopwatchSuffix);
    ChemicalsFacilityEntry* lastFacility = nullptr;
    bool lastHasNotes = false;
    size_t nextCreated = 0;
    // What the rules of one row are given besides the chemical.
    struct RuleInputs {
        const char* state;
        bool hasEhsComponent;
        int componentCount;
    };
    _chemicalsFacilities.reserve(RowsOfTableAtMost(_db, "Facilities"));
    std::vector<RuleInputs> inputs;
    std::vector<uint32_t> flagsOfRows;
    RowBatchWork work;
    auto noteFacts = [&](EpcraChemical& chemical) {
        const std::string& id = chemical.recordId;
        const std::string& facilityId = chemical.parentRecordId;
        // A later row of the same chemical replaces the facts of the
        // earlier one; the component counts belong to the id.
        ChemicalFactsMap::value_type& entry = ChemicalFactsOfRow(id, nextCreated);
        _chemicalFactsInRowOrder.push_back(&entry);
        ChemicalFacts& facts = entry.second;
        facts.row = static_cast<uint32_t>(_chemicalFactsInRowOrder.size() - 1);
        facts.belowThresholds = chemical.belowReportingThresholds;
        facts.confidentialLocations = chemical.confidentialStorageLocs;
        facts.maxAmountCode = chemical.maxAmountCode;
        if (chemical.ehs == 1)
            _facilitiesWithEhsChemical.insert(facilityId);
        const auto fields = _chemicalStateFields.find(id);
        if (fields != _chemicalStateFields.end())
            chemical.stateFieldsChemicals = fields->second;
        // A facility's chemicals mostly come together: its summary,
        // notes and state are looked up once for the run of them.
        if (!lastFacility || facilityId != lastFacility->first) {
            lastFacility = &*_chemicalsFacilities.emplace(facilityId, ChemicalsFacility()).first;
            lastHasNotes = _facilitiesWithNotes.count(facilityId) != 0;
            lastFacility->second.state = Cache::GetFacilityState(_db, facilityId);
        }
        facts.facility = lastFacility;
        FacilityChemicalInfo& info = lastFacility->second.info;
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
        inputs.push_back({lastFacility->second.state.c_str(), facts.hasEhsComponent, facts.componentCount});
        ChemicalRowOutcome outcome;
        outcome.id = entry.first == id ? entry.first : _chemicalIds.Hold(id);
        outcome.facilityId = &lastFacility->first;
        outcome.needsLocation = !chemical.belowReportingThresholds;
        _chemicalOutcomes.push_back(outcome);
    };
    const std::string status =
        ForEachStoredBatch<EpcraChemical>(_db, "chemical", kUnreadColumns, [&](std::vector<EpcraChemical>& batch) {
            // The facts are noted in row order; the rules read only the
            // chemical and its inputs, so the rows are shared out.
            inputs.clear();
            const size_t firstOutcome = _chemicalOutcomes.size();
            for (EpcraChemical& chemical : batch)
                noteFacts(chemical);
            flagsOfRows.assign(batch.size(), 0);
            work.Run(batch.size(), [&](size_t first, size_t end) {
                Problems problems;
                for (size_t row = first; row < end; ++row) {
                    problems.clear();
                    ChildRecordOrder order;
                    const RuleInputs& given = inputs[row];
                    batch[row].Validate(_db, problems, order, given.state, false, false, given.hasEhsComponent,
                                        given.componentCount);
                    flagsOfRows[row] = EpcraChemical::GetCombinedValidationFlags(problems);
                }
            });
            for (size_t row = 0; row < batch.size(); ++row) {
                ChemicalRowOutcome& outcome = _chemicalOutcomes[firstOutcome + row];
                outcome.error = (flagsOfRows[row] & 0xFF00) != 0;
                outcome.warning = (flagsOfRows[row] & 0x00FF) != 0;
            }
        });
    _chemicalStateFields.clear();
    _facilitiesWithNotes.clear();
    _chemicalFactsInCreationOrder = std::vector<ChemicalFactsMap::value_type*>();
    return status;
}

std::string DatabaseRevalidation::DecideChemicalMarks()
{
    for (size_t row = 0; row < _chemicalOutcomes.size(); ++row) {
        const ChemicalRowOutcome& outcome = _chemicalOutcomes[row];
        const ChemicalFacts& facts = _chemicalFactsInRowOrder[row]->second;
        const std::string_view id = outcome.id;
        if (outcome.error || facts.childError || (outcome.needsLocation && !facts.hasLocation)) {
            _chemicalErrors.emplace(id);
            _facilitiesWithChildErrors.insert(*outcome.facilityId);
        }
        if (outcome.warning || facts.childWarning) {
            _chemicalWarnings.emplace(id);
            _facilitiesWithChildWarnings.insert(*outcome.facilityId);
        }
    }
    if (_counts) {
        _counts->chemicalsErrors += static_cast<int>(_chemicalErrors.size());
        _counts->chemicalsWarnings += static_cast<int>(_chemicalWarnings.size());
    }
    _chemicalOutcomes = std::vector<ChemicalRowOutcome>();
    _chemicalFactsInRowOrder = std::vector<ChemicalFactsMap::value_type*>();
    _chemicalFacts = ChemicalFactsMap();
    _chemicalIds = StringArena();
    _lastChemicalFacts = nullptr;
    return "ok";
}

std::string DatabaseRevalidation::MarkChemicals()
{
    const std::string marked = MarkTable("chemicals", _chemicalErrors, _chemicalWarnings);
    _chemicalErrors.clear();
    _chemicalWarnings.clear();
    return marked;
}
