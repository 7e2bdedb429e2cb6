// DatabaseRevalidation.cpp
//
// The whole-database revalidation up to the chemicals: summary file, facility
// notes, phones, contacts (once per state of their facilities and once with
// all), storage locations, mixture components and chemicals.
#include "validation/DatabaseRevalidation.h"

#include <Poco/Path.h>

#include "app/ZorvanApplication.h"
#include "database/Cache.h"
#include "database/DatabaseManager.h"
#include "records/EpcraChemical.h"
#include "records/EpcraContact.h"
#include "util/TextHelpers.h"
#include "validation/DatabaseValidationProblemCounts.h"
#include "validation/StoredRowReader.h"

namespace {

using Problems = std::vector<DatabaseRecord::ValidationProblem>;

bool HasError(uint32_t flags)
{
    return (flags & 0xFF00) != 0;
}

bool HasWarning(uint32_t flags)
{
    return (flags & 0x00FF) != 0;
}

// The relationship cache holds one database's links; whatever this pass
// filled it with must not answer for the main database afterwards, so it is
// emptied however the pass ends.
class RelationshipCacheReset {
public:
    RelationshipCacheReset() { Cache::ClearCachesRelatedToModule(""); }
    ~RelationshipCacheReset() { Cache::ClearCachesRelatedToModule(""); }
    RelationshipCacheReset(const RelationshipCacheReset&) = delete;
    RelationshipCacheReset& operator=(const RelationshipCacheReset&) = delete;
};

}  // namespace

std::string DatabaseManager::RevalidateDatabase(sqlite3* db, const std::string& folder,
                                                bool writeSummary,
                                                DatabaseValidationProblemCounts* counts)
{
    DatabaseRevalidation pass(Connection(db), folder, writeSummary, counts);
    return pass.Run();
}

DatabaseRevalidation::DatabaseRevalidation(sqlite3* db, const std::string& folder,
                                           bool writeSummary,
                                           DatabaseValidationProblemCounts* counts)
    : _db(db), _folder(folder), _writeSummary(writeSummary), _counts(counts)
{
}

std::string DatabaseRevalidation::Run()
{
    if (_writeSummary) {
        Poco::Path path(gZorvanApplication._dataFilePath);
        path.makeDirectory();
        path.setFileName("validation_issues_summary.txt");
        _summary.Open(path, "w");
        if (!_summary.file)
            return PrintError("RevalidateDatabase() could not open output file");
        std::string header = "Module,RecordId,Icon\n";
        _summary.WriteEntireFile(header);
    }
    PrintMessage("Starting revalidate of database ...", kPrintStartStopwatch);
    RelationshipCacheReset cacheReset;

    PrintMessage("(1a) Filling Search::ContactsToFacilities ...", kPrintStopwatchSuffix);
    Cache::GetFacilitiesForContact(_db, "");
    PrintMessage("(1b) Reading gDB.ReadFacilityStates() ...", kPrintStopwatchSuffix);
    Cache::GetFacilityState(_db, "");

    using Step = std::string (DatabaseRevalidation::*)();
    const Step steps[] = {
        &DatabaseRevalidation::ReadFacilityNotes,     &DatabaseRevalidation::ReadPhones,
        &DatabaseRevalidation::ValidateContacts,      &DatabaseRevalidation::ReadChemicalFacts,
        &DatabaseRevalidation::ValidateStorageLocations,
        &DatabaseRevalidation::ValidateMixtureComponents,
        &DatabaseRevalidation::ReadChemicalStateFields, &DatabaseRevalidation::ValidateChemicals,
        &DatabaseRevalidation::ReadFacilityIds,       &DatabaseRevalidation::ReadAttachments,
        &DatabaseRevalidation::ReadFacilityStateFields, &DatabaseRevalidation::ValidateFacilities,
    };
    for (Step step : steps) {
        const std::string status = (this->*step)();
        if (status != "ok")
            return status;
    }
    PrintMessage("Finished revalidate of database", kPrintStopwatchSuffix);
    return "ok";
}

std::string DatabaseRevalidation::MarkTable(const std::string& table, IdSet& errors,
                                            IdSet& warnings)
{
    const std::string status =
        gDB.MarkInvalidRecords(_db, table, errors, warnings, _writeSummary, _summary);
    if (status != "ok")
        return PrintError("RevalidateDatabase() failed in MarkInvalidRecords() of " + table +
                          ": " + status);
    return "ok";
}

std::string DatabaseRevalidation::FacilityStateOfChemical(const std::string& chemicalId)
{
    return Cache::GetFacilityState(_db, Cache::GetParentFacilityIdForChemical(_db, chemicalId));
}

std::string DatabaseRevalidation::ReadFacilityNotes()
{
    PrintMessage("(1c) Reading facilities with non-empty notes ...", kPrintStopwatchSuffix);
    const char query[] = "SELECT recordId, notes FROM facilities";
    SqliteStmtContainer stmt;
    if (sqlite3_prepare_v2(_db, query, -1, &stmt.stmt, nullptr) != SQLITE_OK)
        return PrintError(std::string("RevalidateDatabase() unable to prepare statement '") +
                          query + "': " + sqlite3_errmsg(_db));
    int step;
    while ((step = sqlite3_step(stmt.stmt)) == SQLITE_ROW) {
        const unsigned char* id = sqlite3_column_text(stmt.stmt, 0);
        const unsigned char* notes = sqlite3_column_text(stmt.stmt, 1);
        // Notes of only spaces still count as notes for the chemical rules.
        if (notes && notes[0])
            _facilitiesWithNotes.insert(id ? reinterpret_cast<const char*>(id) : "");
    }
    if (step != SQLITE_DONE)
        return PrintError(std::string("RevalidateDatabase() unable to extract columns for ") +
                          query + ": " + sqlite3_errmsg(_db));
    return "ok";
}

std::string DatabaseRevalidation::ReadPhones()
{
    PrintMessage("(1d) Reading phones ...", kPrintStopwatchSuffix);
    return ForEachStoredRecord<EpcraPhone>(_db, "phones", "phone", [this](EpcraPhone& phone) {
        _phonesByOwner[phone.parentRecordId].push_back(phone);
    });
}

std::string DatabaseRevalidation::ValidateContacts()
{
    PrintMessage("(2) Reading contacts ...", kPrintStopwatchSuffix);
    IdSet errors;
    IdSet warnings;
    const std::string status = ForEachStoredRecord<EpcraContact>(
        _db, "contacts", "contact", [&](EpcraContact& contact) {
            const std::string& id = contact.recordId;
            _contactTypes[id] = contact.GetCombinedContactTypes();
            const auto phones = _phonesByOwner.find(id);
            if (phones != _phonesByOwner.end())
                contact.phones = phones->second;
            IdSet states;
            Cache::GetContactStates(_db, id, states);
            // A contact's finding under one state's rules belongs to the
            // facilities of that state only.
            for (const std::string& state : states) {
                Problems problems;
                ChildRecordOrder order;
                contact.Validate(_db, problems, order, IdSet{state}, false, false);
                const uint32_t flags = EpcraContact::GetCombinedValidationFlags(problems);
                if (!HasError(flags) && !HasWarning(flags))
                    continue;
                IdSet facilities;
                Cache::GetFacilitiesForContact(_db, id, state, facilities);
                IdSet& target = HasError(flags) ? _facilitiesWithChildErrors
                                                : _facilitiesWithChildWarnings;
                target.insert(facilities.begin(), facilities.end());
            }
            Problems problems;
            ChildRecordOrder order;
            contact.Validate(_db, problems, order, states, false, false);
            const uint32_t flags = EpcraContact::GetCombinedValidationFlags(problems);
            if (HasError(flags))
                errors.insert(id);
            else if (HasWarning(flags))
                warnings.insert(id);
        });
    if (status != "ok")
        return status;
    if (_counts) {
        _counts->contactsErrors += static_cast<int>(errors.size());
        _counts->contactsWarnings += static_cast<int>(warnings.size());
    }
    return MarkTable("contacts", errors, warnings);
}

std::string DatabaseRevalidation::ReadChemicalFacts()
{
    PrintMessage("(3) Reading chemicals to get below reporting thresholds and max amount code ...",
                 kPrintStopwatchSuffix);
    return ForEachStoredRecord<EpcraChemical>(
        _db, "chemicals", "chemical", [this](EpcraChemical& chemical) {
            if (chemical.ehs == 1)
                _facilitiesWithEhsChemical.insert(chemical.parentRecordId);
            if (chemical.belowReportingThresholds)
                _chemicalsBelowThresholds.insert(chemical.recordId);
            if (chemical.confidentialStorageLocs)
                _chemicalsWithConfidentialLocations.insert(chemical.recordId);
            _maxAmountCodeByChemical[chemical.recordId] = chemical.maxAmountCode;
        });
}

std::string DatabaseRevalidation::ValidateStorageLocations()
{
    PrintMessage("(4a) Reading storage locations ...", kPrintStopwatchSuffix);
    EpcraChemical validating;
    return ForEachStoredRecord<EpcraStorageLocation>(
        _db, "storageLocations", "storage location", [&](EpcraStorageLocation& location) {
            const std::string& chemicalId = location.parentRecordId;
            Problems problems;
            DatabaseRecord::ValidationProblem problem("chemicals", "");
            validating.belowReportingThresholds = _chemicalsBelowThresholds.count(chemicalId) != 0;
            validating.confidentialStorageLocs =
                _chemicalsWithConfidentialLocations.count(chemicalId) != 0;
            const std::string state = FacilityStateOfChemical(chemicalId);
            validating.ValidateStorageLocation(location, problems, problem, state.c_str());
            const uint32_t flags = EpcraChemical::GetCombinedValidationFlags(problems);
            if (HasError(flags))
                _chemicalsWithChildErrors.insert(chemicalId);
            if (HasWarning(flags))
                _chemicalsWithChildWarnings.insert(chemicalId);
            _chemicalsWithLocations.insert(chemicalId);
        });
}

std::string DatabaseRevalidation::ValidateMixtureComponents()
{
    PrintMessage("(4b) Reading mixture components ...", kPrintStopwatchSuffix);
    const std::string status = ForEachStoredRecord<EpcraMixtureComponent>(
        _db, "mixtureComponents", "mixture component", [&](EpcraMixtureComponent& component) {
            const std::string& chemicalId = component.parentRecordId;
            if (component.ehs == 1)
                _chemicalsWithEhsComponent.insert(chemicalId);
            ++_componentCountByChemical[chemicalId];
            Problems problems;
            DatabaseRecord::ValidationProblem problem("chemicals", "");
            EpcraChemical validating;
            validating.belowReportingThresholds = _chemicalsBelowThresholds.count(chemicalId) != 0;
            validating.confidentialStorageLocs =
                _chemicalsWithConfidentialLocations.count(chemicalId) != 0;
            const auto code = _maxAmountCodeByChemical.find(chemicalId);
            if (code != _maxAmountCodeByChemical.end())
                validating.maxAmountCode = code->second;
            const std::string state = FacilityStateOfChemical(chemicalId);
            validating.ValidateMixtureComponent(component, problems, problem, state.c_str());
            const uint32_t flags = EpcraChemical::GetCombinedValidationFlags(problems);
            if (HasError(flags))
                _chemicalsWithChildErrors.insert(chemicalId);
            if (HasWarning(flags))
                _chemicalsWithChildWarnings.insert(chemicalId);
        });
    _chemicalsBelowThresholds.clear();
    _chemicalsWithConfidentialLocations.clear();
    _maxAmountCodeByChemical.clear();
    return status;
}

std::string DatabaseRevalidation::ReadChemicalStateFields()
{
    PrintMessage("(5a) Reading chemical state fields ...", kPrintStopwatchSuffix);
    return ForEachStoredRecord<EpcraStateFieldsChemicals>(
        _db, "stateFieldsChemicals", "chemical state fields",
        [this](EpcraStateFieldsChemicals& fields) {
            _chemicalStateFields[fields.parentRecordId] = fields;
        });
}

std::string DatabaseRevalidation::ValidateChemicals()
{
    PrintMessage("(5b) Reading chemicals ...", kPrintStopwatchSuffix);
    IdSet errors;
    IdSet warnings;
    const std::string status = ForEachStoredRecord<EpcraChemical>(
        _db, "chemicals", "chemical", [&](EpcraChemical& chemical) {
            const std::string& id = chemical.recordId;
            const std::string& facilityId = chemical.parentRecordId;
            const auto fields = _chemicalStateFields.find(id);
            if (fields != _chemicalStateFields.end())
                chemical.stateFieldsChemicals = fields->second;
            FacilityChemicalInfo& info = _chemicalInfoByFacility[facilityId];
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
            const std::string state = Cache::GetFacilityState(_db, facilityId);
            // The chemical rules only ask whether the facility has notes.
            if (_facilitiesWithNotes.count(facilityId))
                chemical.facilityNotes = "x";
            const auto components = _componentCountByChemical.find(id);
            Problems problems;
            ChildRecordOrder order;
            chemical.Validate(_db, problems, order, state.c_str(), false, false,
                              _chemicalsWithEhsComponent.count(id) != 0,
                              components == _componentCountByChemical.end() ? 0
                                                                            : components->second);
            const uint32_t flags = EpcraChemical::GetCombinedValidationFlags(problems);
            const bool missingLocations =
                !chemical.belowReportingThresholds && !_chemicalsWithLocations.count(id);
            if (HasError(flags) || _chemicalsWithChildErrors.count(id) || missingLocations) {
                errors.insert(id);
                _facilitiesWithChildErrors.insert(facilityId);
            }
            if (HasWarning(flags) || _chemicalsWithChildWarnings.count(id)) {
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
    _chemicalsWithChildErrors.clear();
    _chemicalsWithChildWarnings.clear();
    _chemicalStateFields.clear();
    _facilitiesWithNotes.clear();
    _chemicalsWithLocations.clear();
    _chemicalsWithEhsComponent.clear();
    _componentCountByChemical.clear();
    return marked;
}
