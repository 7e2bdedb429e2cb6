// CascadeDelete.cpp
//
// Deleting facilities, contacts or chemicals with everything that hangs from
// them into the archive database: child rows, contact links, the contacts a
// deletion leaves without links and, on request, contacts that had none.
// Every row is marked, copied to "deleted" and removed in the caller's
// transaction; attachment folders of deleted facilities move aside only
// after that transaction has been committed.
#include "app/InvoraApplication.h"

#include <algorithm>

#include <Poco/File.h>
#include <Poco/Path.h>
#include <Poco/String.h>

#include "database/Cache.h"
#include "database/DatabaseManager.h"
#include "database/SqliteRows.h"
#include "database/Transactions.h"
#include "editing/EditingSupport.h"
#include "editing/ModuleRecords.h"
#include "util/ApplicationServices.h"
#include "util/DataFolderPaths.h"
#include "util/Files.h"
#include "util/Log.h"
#include "util/NumberText.h"
#include "util/TextCompare.h"
#include "util/TextHelpers.h"

namespace {

// A child table of a deleted module and the column that points at it.
struct ChildTable {
    const char* module;
    const char* table;
    const char* field;
    bool isContactLink;
};

// In the order the rows are removed.
const ChildTable kChildTables[] = {
    {"facilities", "phones", "parentRecordId", false},
    {"facilities", "stateFieldsFacilities", "parentRecordId", false},
    {"facilities", "facilityIds", "parentRecordId", false},
    {"facilities", "attachments", "parentRecordId", false},
    {"facilities", "chemicals", "parentRecordId", false},
    {"facilities", "contactLinks", "facilityRecordId", true},
    {"contacts", "phones", "parentRecordId", false},
    {"contacts", "contactLinks", "contactRecordId", true},
    {"chemicals", "stateFieldsChemicals", "parentRecordId", false},
    {"chemicals", "storageLocations", "parentRecordId", false},
    {"chemicals", "mixturecomponents", "parentRecordId", false},
};

// The child rows of the chemicals of the deleted facilities go first.
const char* const kChemicalChildTables[] = {"stateFieldsChemicals", "storageLocations", "mixturecomponents"};

// Facilities that share a Utah facility's State ID value: their validity
// depends on the value being unique, so they are re-evaluated. A row that
// names a deleted facility is that facility's own. The table is read whole,
// twice at most, instead of once per facility and value: the id column has
// no index, and a per-facility lookup would be answered through the index
// of the type, every State ID row for each facility.
std::string AddFacilitiesSharingUtahStateIds(const RecordIdSet& deleted, std::set<std::string>& associatedFacilityIds)
{
    RecordIdSet utah;
    for (const std::string& facilityId : deleted)
        if (Poco::toUpper(Cache::GetFacilityState(gDB.db, facilityId)) == "UT")
            utah.insert(facilityId);
    if (utah.empty())
        return "ok";
    // The values compare as the id column does, without regard to ASCII case.
    std::set<std::string, AsciiCaseInsensitiveLess> values;
    const auto keepUtahValue = [&](const StatementRow& row) {
        if (!utah.count(row.View(0)))
            return;
        const std::string value = row.Text(1);
        if (!StringIsEmptyOrWhitespace(value))
            values.insert(value);
    };
    const std::string status = ReadRows(gDB.db, "SELECT parentRecordId, id FROM facilityIds WHERE type = 'State ID'",
                                        {}, "DeleteRecordsAndChildRecordsAttached()", keepUtahValue);
    if (status != "ok")
        return PrintError("DeleteRecordsAndChildRecordsAttached(): " + status);
    if (values.empty())
        return "ok";
    ReadRows(gDB.db, "SELECT id, parentRecordId FROM facilityIds WHERE id IS NOT NULL", {},
             "DeleteRecordsAndChildRecordsAttached()", [&](const StatementRow& row) {
                 if (!values.count(row.View(0)))
                     return;
                 const std::string facilityId = row.Text(1);
                 if (!deleted.count(facilityId))
                     associatedFacilityIds.insert(facilityId);
             });
    return "ok";
}

// The contacts that deleting the facilities leaves without links: those whose
// links all name deleted facilities, each in every spelling the deleted
// facilities' links give it (the reply names them so). Each contact is
// decided once, however many deleted facilities it serves: a contact shared
// by every facility costs its links once, not once per facility.
std::set<std::string> ContactsLeftAlone(const RecordIdSet& deleted)
{
    RecordIdLookupMap<bool> leftAlone;
    std::set<std::string> contacts;
    for (const std::string& facilityId : deleted) {
        const LinkedIds* linkedContacts = Cache::GetContactsForFacility(gDB.db, facilityId);
        if (!linkedContacts)
            continue;
        linkedContacts->ForEachSpelling([&](const std::string& contactId) {
            const auto [decision, added] = leftAlone.try_emplace(contactId, false);
            if (added) {
                const LinkedIds* facilities = Cache::GetFacilitiesForContact(gDB.db, contactId);
                decision->second = facilities &&
                    std::all_of(facilities->begin(), facilities->end(),
                                [&](const std::string& other) { return deleted.count(other) > 0; });
            }
            if (decision->second)
                contacts.insert(contactId);
        });
    }
    return contacts;
}

// Removes the child rows of the chemicals of the given facilities, by a
// subquery on main.chemicals, before the chemicals themselves.
std::string DeleteChemicalChildRows(const std::set<std::string>& facilityIds, const std::string& dateTime)
{
    for (const char* table : kChemicalChildTables)
        for (const auto& chunk : ChunksOf(facilityIds)) {
            const std::string status = gDB.DeleteRecordsCondition(
                gDB.db, table,
                "parentRecordId IN ( SELECT recordId from main.chemicals WHERE parentRecordId IN " +
                    PlaceholderList(chunk.size()) + " )",
                dateTime, chunk);
            if (status != "ok")
                return status;
        }
    return "ok";
}

}  // namespace

std::string InvoraApplication::DeleteRecordsAndChildRecordsAttached(
    const std::string& module, std::set<std::string> recordIds, const std::string& orphanChoice,
    bool deleteContactLinks, bool skipLinkedFacilities, std::set<std::string>& associatedFacilityIds,
    std::set<std::string>& associatedContactIds, const std::string& deletedDateTime, ModuleRecords* deletedRecords)
{
    const bool facilities = module == "facilities";
    // Read first: the caches describe the database before anything changes.
    std::set<std::string> newOrphans;
    std::set<std::string> existingOrphans;
    std::set<std::string> storedFacilities;
    if (facilities) {
        std::string status = ReadStoredRecordIds("facilities", recordIds, storedFacilities);
        if (status != "ok")
            return status;
        const RecordIdSet deleted(recordIds.begin(), recordIds.end());
        newOrphans = ContactsLeftAlone(deleted);
        if (orphanChoice == "delete-existing-orphans")
            Cache::GetOrphanContacts(gDB.db, existingOrphans);
        status = AddFacilitiesSharingUtahStateIds(deleted, associatedFacilityIds);
        if (status != "ok")
            return status;
    }

    DatabaseTransactionObject transaction(gDB.db, "DeleteRecordsAndChildRecordsAttached()");
    if (transaction.result != "ok")
        return "DeleteRecordsAndChildRecordsAttached() could not begin transaction: " + transaction.result;
    if (transaction.active)
        DiscardPendingAttachmentFolderMoves();

    // The linked records are revalidated, or past a count the whole database
    // is, by each spelling their links give.
    for (const std::string& id : recordIds) {
        if (facilities) {
            if (const LinkedIds* contacts = Cache::GetContactsForFacility(gDB.db, id))
                contacts->ForEachSpelling([&](const std::string& contactId) { associatedContactIds.insert(contactId); });
        } else if (module == "contacts" && !skipLinkedFacilities) {
            if (const LinkedIds* linked = Cache::GetFacilitiesForContact(gDB.db, id))
                linked->ForEachSpelling([&](const std::string& facilityId) { associatedFacilityIds.insert(facilityId); });
        } else if (module == "chemicals") {
            const std::string facilityId = Cache::GetParentFacilityIdForChemical(gDB.db, id);
            if (!facilityId.empty())
                associatedFacilityIds.insert(facilityId);
        }
    }

    std::string status = gDB.DeleteRecords(gDB.db, module, "recordId", recordIds, deletedDateTime);
    if (status != "ok")
        return status;
    if (deletedRecords)
        deletedRecords->Insert(module, recordIds);

    for (const ChildTable& child : kChildTables) {
        if (module != child.module || (child.isContactLink && !deleteContactLinks))
            continue;
        if (std::string(child.table) == "chemicals") {
            status = DeleteChemicalChildRows(recordIds, deletedDateTime);
            if (status != "ok")
                return status;
        }
        status = gDB.DeleteRecords(gDB.db, child.table, child.field, recordIds, deletedDateTime);
        if (status != "ok")
            return status;
    }

    if (facilities) {
        for (std::set<std::string>* orphans : {&newOrphans, &existingOrphans}) {
            if (orphans->empty())
                continue;
            status = DeleteRecordsAndChildRecordsAttached("contacts", *orphans, orphanChoice, true, true,
                                                          associatedFacilityIds, associatedContactIds, deletedDateTime,
                                                          deletedRecords);
            if (status != "ok")
                return status;
            for (const std::string& contactId : *orphans)
                associatedContactIds.erase(contactId);
        }
        _pendingAttachmentFolderMoves.insert(_pendingAttachmentFolderMoves.end(), storedFacilities.begin(),
                                             storedFacilities.end());
    }

    status = CommitDeletion(transaction);
    if (status != "ok")
        return "DeleteRecords() could not complete transaction: " + status;
    Cache::ClearCachesRelatedToModule("");
    return "ok";
}

std::string InvoraApplication::CommitDeletion(DatabaseTransactionObject& transaction)
{
    const bool outermost = transaction.active;
    const std::string status = transaction.Commit();
    if (outermost && status == "ok")
        MovePendingAttachmentFolders();
    else if (outermost)
        DiscardPendingAttachmentFolderMoves();
    return status;
}

void InvoraApplication::MovePendingAttachmentFolders()
{
    std::vector<std::string> facilityIds;
    facilityIds.swap(_pendingAttachmentFolderMoves);
    const std::string dataFolder = GetApplicationServices().DataFolderPath();
    for (const std::string& facilityId : facilityIds) {
        // Ids come from the database; one that is not a plain name never
        // names a folder here.
        if (!IsPlainPathComponent(facilityId))
            continue;
        const Poco::Path source(FacilityAttachmentsFolderPath(dataFolder, facilityId));
        Poco::Path destination;
        try {
            Poco::File sourceFolder(source);
            if (!sourceFolder.exists() || !sourceFolder.isDirectory())
                continue;
            const Poco::Path deletedFolder = Poco::Path::forDirectory(DeletedAttachmentsFolderPath(dataFolder));
            Poco::File(deletedFolder).createDirectories();
            destination = Poco::Path(deletedFolder, facilityId);
            for (int n = 2; Poco::File(destination).exists(); ++n)
                destination = Poco::Path(deletedFolder, facilityId + "_" + IntToString(n));
            sourceFolder.renameTo(destination.toString());
        } catch (...) {
            PrintError("unable to move directory " + source.toString() + " to " + destination.toString());
        }
    }
}
