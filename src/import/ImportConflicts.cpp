// ImportConflicts.cpp
//
// Comparing the record identifiers of a staged import with the user's
// database: facilities that come back are listed for the user's choice, child
// rows that only share an identifier with an unrelated row get a new one in
// the staging database at once, and so do colliding contact links.
#include "app/InvoraApplication.h"

#include <cstdio>

#include "database/DatabaseManager.h"
#include "database/SqliteHelpers.h"
#include "database/SqliteRows.h"
#include "database/Transactions.h"
#include "import/ImportIntegrationRekey.h"
#include "records/DatabaseRecordHolder.h"
#include "util/ChunkedFile.h"
#include "util/Dates.h"
#include "util/Log.h"
#include "util/RecordIdentifiers.h"
#include "util/TextCompare.h"
#include "util/TextHelpers.h"

namespace {

// Conflicts listed for the user per kind; the counts go on past it.
constexpr int kMaxListedConflicts = 500;

// The modules compared, with whether their rows have an owner.
struct ComparedModule {
    const char* module;
    bool hasOwner;
};

const ComparedModule kComparedModules[] = {
    {"facilities", false}, {"contacts", false}, {"facilityIds", true},      {"attachments", true},
    {"phones", true},      {"chemicals", true}, {"storageLocations", true}, {"mixtureComponents", true},
};

// Rows that follow a re-identified chemical to its new identifier.
const char* const kChemicalChildTables[] = {"stateFieldsChemicals", "storageLocations", "mixtureComponents"};

const ComparedModule* FindComparedModule(const std::string& module)
{
    for (const ComparedModule& compared : kComparedModules)
        if (module == compared.module)
            return &compared;
    return nullptr;
}

// Reads (recordId[, parentRecordId]) of every row of the module into onRow,
// which answers "ok" to go on or a failure that ends the read.
template <class OnRow>
std::string ReadIdsAndOwners(sqlite3* db, const ComparedModule& compared, const std::string& caller, OnRow&& onRow)
{
    const std::string module = compared.module;
    const std::string sql =
        std::string("SELECT ") + (compared.hasOwner ? "recordId, parentRecordId" : "recordId") + " FROM " + module;
    return ReadRows(db, sql, {}, caller, [&](const StatementRow& row) -> std::string {
        return onRow(row.Text(0), compared.hasOwner ? row.Text(1) : std::string());
    });
}

// The record's name ("(blank)" when empty) and last-modified date for display;
// both stay empty when the record cannot be read.
void DescribeRecord(sqlite3* db, const std::string& module, const std::string& recordId, std::string& description,
                    std::string& lastModified)
{
    DatabaseRecordHolder holder(module, ListedRecord(recordId));
    if (holder.Read(db, false) != "ok" || !holder.GetRecord())
        return;
    description = holder.GetRecord()->GetName();
    if (StringIsEmptyOrWhitespace(description))
        description = "(blank)";
    lastModified = NormalizeDateStringForDisplay(holder.GetRecord()->GetLastModifiedDate());
}

}  // namespace

std::string
InvoraApplication::ReadImportExistingRecordIds(sqlite3* db, const std::string& module,
                                               std::map<std::string, RecordIdMap>& existingIds)
{
    const char* caller = "InvoraApplication::ReadImportExistingRecordIds()";
    RecordIdMap& ids = existingIds[module];
    ids.clear();
    const ComparedModule* compared = FindComparedModule(module);
    if (!compared)
        return PrintError(std::string(caller) + " unable to prepare statement for " + module + ", unknown module");
    return ReadIdsAndOwners(gDB.Connection(db), *compared, caller,
                            [&](const std::string& id, const std::string& owner) {
                                ids[id] = owner;
                                return std::string("ok");
                            });
}

std::string InvoraApplication::CompareImportRecordIds(
    sqlite3* db, const std::string& module, std::map<std::string, RecordIdMap>& existingIds,
    std::map<std::string, RecordIdMap>& changedIds, TextFileObject& log)
{
    const std::string caller = "CompareImportRecordIds()";
    const ComparedModule* compared = FindComparedModule(module);
    if (!compared)
        return PrintError(caller + " unable to prepare statement for " + module + ", unknown module");
    // A staged id that names a stored record is that record's id.
    const RecordIdMap& existing = existingIds[module];
    RecordIdMap& changed = changedIds[module];
    const std::string prefix = GetQuentaIdPrefixForModule(module);
    const int year = GetDataReportingYear();

    std::string status = ReadIdsAndOwners(db, *compared, caller, [&](const std::string& id, const std::string& owner) {
        auto found = existing.find(id);
        if (found == existing.end())
            return std::string("ok");
        if (module == "facilities") {
            if (_importRecordCounts.totalMatchingRecordIds++ < kMaxListedConflicts) {
                ImportIdConflict conflict;
                conflict.conflictingRecordId = id;
                _matchingRecordIds["facilities"].push_back(conflict);
            }
            return std::string("ok");
        }
        // Contacts are matched by their contents at integration; a child
        // that comes back under its own owner is the same row.
        if (!compared->hasOwner || RecordIdsAreEqual(found->second, owner))
            return std::string("ok");
        // Any other owner, also one that no longer exists in the database
        // (its orphaned row still holds the identifier): the staged row
        // would collide with it, so it gets an identifier of its own.
        if (_importRecordCounts.totalUnrelatedChildRecordIdMatches++ < kMaxListedConflicts) {
            ImportIdConflict conflict;
            conflict.conflictingRecordId = id;
            conflict.existingParentRecordId = found->second;
            conflict.incomingParentRecordId = owner;
            _unrelatedChildRecordIdMatches[module].push_back(conflict);
        }
        const std::string newId = GenerateQuentaId(prefix, year);
        changed[id] = newId;
        if (log.file) {
            const std::string line = "A " + module + " record with recordId " + id +
                " exists in both the import file and the database, but in the import file the parent record has "
                "recordId " +
                owner + " and in the database the parent record has recordId " + found->second +
                " -- updating to a newly generated recordId: " + newId + "\n";
            if (std::fputs(line.c_str(), log.file) < 0)
                return PrintError(caller + " unable to write to the import log");
        }
        return std::string("ok");
    });
    if (status != "ok")
        return status;
    if (changed.empty())
        return "ok";

    DatabaseTransactionObject transaction(db, "CompareImportRecordIds()");
    if (transaction.result != "ok")
        return PrintError(caller + " could not begin transaction: " + transaction.result);
    status = RekeyStagedRows(db, {module, "recordId", false}, changed, year, nullptr, caller);
    if (status != "ok")
        return status;
    if (module == "chemicals")
        for (const char* table : kChemicalChildTables) {
            status = RekeyStagedRows(db, {table, "parentRecordId", false}, changed, year, nullptr, caller);
            if (status != "ok")
                return status;
        }
    status = transaction.Commit();
    return status == "ok" ? status : PrintError(caller + " could not commit: " + status);
}

std::string InvoraApplication::FillImportRecordIdConflictDetails(
    sqlite3* db, std::map<std::string, std::vector<ImportIdConflict>>& conflicts,
    std::map<std::string, RecordIdMap>* changedIds)
{
    for (auto& entry : conflicts) {
        const std::string& module = entry.first;
        for (ImportIdConflict& conflict : entry.second) {
            DescribeRecord(gDB.db, module, conflict.conflictingRecordId, conflict.existingRecordDescription,
                           conflict.existingLastModifiedDate);
            std::string stagedId = conflict.conflictingRecordId;
            if (changedIds) {
                auto moduleEntry = changedIds->find(module);
                if (moduleEntry != changedIds->end()) {
                    auto found = moduleEntry->second.find(stagedId);
                    if (found != moduleEntry->second.end())
                        stagedId = found->second;
                }
            }
            DescribeRecord(db, module, stagedId, conflict.incomingRecordDescription, conflict.incomingLastModifiedDate);
        }
    }
    return "ok";
}

std::string InvoraApplication::FixImportContactLinkIdConflicts(sqlite3* db)
{
    const std::string caller = "FixImportContactLinkIdConflicts()";
    const std::string select = "SELECT linkId, facilityRecordId FROM contactLinks";
    RecordIdMap existingLinks;
    std::string status = ReadRows(gDB.db, select, {}, caller,
                                  [&](const StatementRow& row) { existingLinks[row.Text(0)] = row.Text(1); });
    if (status != "ok")
        return status;
    std::set<std::string> stagedFacilityIds;
    status = gDB.ReadTextFieldToStringSet(db, "facilities", "recordId", stagedFacilityIds, nullptr, EMPTY_NUMERIC_VALUE);
    if (status != "ok")
        return PrintError(caller + " unable to read incoming facility record IDs: " + status);
    const RecordIdSet stagedFacilities(stagedFacilityIds.begin(), stagedFacilityIds.end());
    std::set<std::string> stagedLinks;
    status = gDB.ReadTextFieldToStringSet(db, "contactLinks", "linkId", stagedLinks, nullptr, EMPTY_NUMERIC_VALUE);
    if (status != "ok")
        return PrintError(caller + " unable to read incoming contact link IDs: " + status);

    const std::string prefix = GetQuentaIdPrefixForModule("contactLinks");
    const int year = GetDataReportingYear();
    RecordIdMap changed;
    for (const std::string& linkId : stagedLinks) {
        auto found = existingLinks.find(linkId);
        if (found != existingLinks.end() && !stagedFacilities.count(found->second))
            changed[linkId] = GenerateQuentaId(prefix, year);
    }
    if (changed.empty())
        return "ok";
    DatabaseTransactionObject transaction(db, "FixImportContactLinkIdConflicts()");
    if (transaction.result != "ok")
        return PrintError(caller + " could not begin transaction: " + transaction.result);
    status = RekeyStagedRows(db, {"contactLinks", "linkId", false}, changed, year, nullptr, caller);
    if (status != "ok")
        return status;
    status = transaction.Commit();
    return status == "ok" ? status : PrintError(caller + " could not commit: " + status);
}
