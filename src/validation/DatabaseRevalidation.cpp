// DatabaseRevalidation.cpp
//
// The whole-database revalidation: its order of steps, the summary file,
// facility notes, phones and the contacts (validated once per state of their
// facilities and once with all of them).
#include "validation/DatabaseRevalidation.h"

#include <map>
#include <vector>

#include <Poco/Path.h>

#include "database/Cache.h"
#include "database/DatabaseManager.h"
#include "database/SqliteRows.h"
#include "records/EpcraContact.h"
#include "records/EpcraPhone.h"
#include "util/ApplicationServices.h"
#include "util/StepList.h"
#include "validation/ChemicalRules.h"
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

std::string DatabaseManager::RevalidateDatabase(sqlite3* db, const std::string& folder, bool writeSummary,
                                                DatabaseValidationProblemCounts* counts)
{
    DatabaseRevalidation pass(Connection(db), folder, writeSummary, counts);
    return pass.Run();
}

const std::vector<std::string> DatabaseRevalidation::kUnreadColumns = {"importDateTime", "lastModified",
                                                                       "validationFlags"};
const std::vector<std::string> DatabaseRevalidation::kUnreadChildColumns = {"importDateTime", "lastModified",
                                                                            "validationFlags", "recordId"};

DatabaseRevalidation::DatabaseRevalidation(sqlite3* db, const std::string& folder, bool writeSummary,
                                           DatabaseValidationProblemCounts* counts)
    : _db(db), _folder(folder), _writeSummary(writeSummary), _counts(counts)
{}

std::string DatabaseRevalidation::Run()
{
    if (_writeSummary) {
        Poco::Path path(GetApplicationServices().DataFolderPath());
        path.makeDirectory();
        path.setFileName("validation_issues_summary.txt");
        _summary.Open(path, "w");
        if (!_summary.file)
            return PrintError("RevalidateDatabase() could not open output file");
        std::string header = "Module,RecordId,Icon\n";
        const std::string status = _summary.WriteEntireFile(header);
        if (status != "ok")
            return PrintError("RevalidateDatabase() could not write output file: " + status);
    }
    PrintMessage("Starting revalidate of database ...", kPrintStartStopwatch);
    RelationshipCacheReset cacheReset;

    PrintMessage("(1b) Reading gDB.ReadFacilityStates() ...", kPrintStopwatchSuffix);
    Cache::GetFacilityState(_db, "");

    // The chemicals, the largest part, come first, so that their facts are
    // gone before the contacts' links and phones are read; the tables are
    // marked in the summary file's order all the same: contacts, chemicals,
    // facilities.
    const std::string status = RunSteps(*this,
                                        {
                                            &DatabaseRevalidation::ReadFacilityNotes,
                                            &DatabaseRevalidation::ReadChemicalStateFields,
                                            &DatabaseRevalidation::ReadMixtureComponentCounts,
                                            &DatabaseRevalidation::ValidateChemicals,
                                            &DatabaseRevalidation::ValidateStorageLocations,
                                            &DatabaseRevalidation::ValidateMixtureComponents,
                                            &DatabaseRevalidation::DecideChemicalMarks,
                                            &DatabaseRevalidation::ReadContactLinks,
                                            &DatabaseRevalidation::ReadPhones,
                                            &DatabaseRevalidation::ValidateContacts,
                                            &DatabaseRevalidation::MarkChemicals,
                                            &DatabaseRevalidation::ReadFacilityIds,
                                            &DatabaseRevalidation::ReadAttachments,
                                            &DatabaseRevalidation::ReadFacilityStateFields,
                                            &DatabaseRevalidation::ValidateFacilities,
                                        });
    if (status != "ok")
        return status;
    const std::string closed = _summary.Close();
    if (closed != "ok")
        return PrintError("RevalidateDatabase() could not write output file: " + closed);
    PrintMessage("Finished revalidate of database", kPrintStopwatchSuffix);
    return "ok";
}

std::string DatabaseRevalidation::MarkTable(const std::string& table, IdSet& errors, IdSet& warnings)
{
    const std::string status = gDB.MarkInvalidRecords(_db, table, errors, warnings, _writeSummary, _summary);
    if (status != "ok")
        return PrintError("RevalidateDatabase() failed in MarkInvalidRecords() of " + table + ": " + status);
    return "ok";
}

std::string DatabaseRevalidation::ReadFacilityNotes()
{
    PrintMessage("(1c) Reading facilities with non-empty notes ...", kPrintStopwatchSuffix);
    const char query[] = "SELECT recordId, notes FROM facilities";
    return ReadRows(_db, query, {}, "RevalidateDatabase()", [&](const StatementRow& row) {
        // Judged as the chemical rules judge a chemical's facility notes.
        if (FacilityNotesAreGiven(row.Text(1)))
            _facilitiesWithNotes.insert(row.Text(0));
    });
}

std::string DatabaseRevalidation::ReadContactLinks()
{
    PrintMessage("(1a) Filling Search::ContactsToFacilities ...", kPrintStopwatchSuffix);
    Cache::GetFacilitiesForContact(_db, "");
    return "ok";
}

std::string DatabaseRevalidation::ReadPhones()
{
    PrintMessage("(1d) Reading phones ...", kPrintStopwatchSuffix);
    // The look-ups made at once are sized by the rows they will hold at
    // most, rather than rebuilt as they grow.
    _phonesByOwner.reserve(RowsOfTableAtMost(_db, "Phones"));
    return ForEachStoredRecord<EpcraPhone>(_db, "phone", kUnreadChildColumns, [this](EpcraPhone& phone) {
        _phonesByOwner[phone.parentRecordId].push_back({std::move(phone.phoneType), std::move(phone.phoneNumber)});
    });
}

std::string DatabaseRevalidation::ValidateContacts()
{
    PrintMessage("(2) Reading contacts ...", kPrintStopwatchSuffix);
    IdSet errors;
    IdSet warnings;
    _contactLinks.reserve(RowsOfTableAtMost(_db, "Contacts"));
    const std::string status =
        ForEachStoredRecord<EpcraContact>(_db, "contact", kUnreadColumns, [&](EpcraContact& contact) {
            const std::string& id = contact.recordId;
            const LinkedIds* facilities = Cache::GetFacilitiesForContact(_db, id);
            _contactLinks[id] = {facilities, contact.GetCombinedContactTypes()};
            // The rules read only the phones' types and numbers; the values
            // stay for a later row with the same id.
            const auto phones = _phonesByOwner.find(id);
            if (phones != _phonesByOwner.end()) {
                contact.phones.resize(phones->second.size());
                for (size_t i = 0; i < phones->second.size(); ++i) {
                    contact.phones[i].phoneType = phones->second[i].type;
                    contact.phones[i].phoneNumber = phones->second[i].number;
                }
            }
            // The contact's facilities by state, found in one pass over its
            // links: a contact shared by thousands of facilities in many
            // states is not walked again for each state.
            std::map<std::string, std::vector<std::string>> facilitiesByState;
            if (facilities)
                Cache::GroupFacilitiesByState(_db, *facilities, facilitiesByState);
            IdSet states;
            for (const auto& entry : facilitiesByState)
                states.insert(states.end(), entry.first);
            // The rules only read the contact, so the same states give the
            // same flags.
            auto flagsUnder = [&](const IdSet& rulesOf) {
                Problems problems;
                ChildRecordOrder order;
                contact.Validate(_db, problems, order, rulesOf, false, false);
                return EpcraContact::GetCombinedValidationFlags(problems);
            };
            const uint32_t flags = flagsUnder(states);
            // A contact's finding under one state's rules belongs to the
            // facilities of that state only; with one state it is the
            // finding under all of them.
            for (const auto& [state, ofState] : facilitiesByState) {
                const uint32_t stateFlags = states.size() == 1 ? flags : flagsUnder(IdSet{state});
                if (!HasError(stateFlags) && !HasWarning(stateFlags))
                    continue;
                RecordIdLookup& target = HasError(stateFlags) ? _facilitiesWithChildErrors : _facilitiesWithChildWarnings;
                target.insert(ofState.begin(), ofState.end());
            }
            if (HasError(flags))
                errors.insert(id);
            else if (HasWarning(flags))
                warnings.insert(id);
        });
    if (status != "ok")
        return status;
    SummarizeContactsOfFacilities();
    if (_counts) {
        _counts->contactsErrors += static_cast<int>(errors.size());
        _counts->contactsWarnings += static_cast<int>(warnings.size());
    }
    return MarkTable("contacts", errors, warnings);
}
