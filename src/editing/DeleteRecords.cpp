// DeleteRecords.cpp
//
// "DeleteRecords" and "DeleteSubRecords": the requests, the framing of one
// deletion (archive attached, one transaction, commit, detach) and the
// deletion of one child record shown in a record's view. Tables named by
// the request are checked against the lists below before any SQL is built.
#include "app/InvoraApplication.h"

#include <Poco/String.h>

#include "app/AjaxActions.h"
#include "database/Cache.h"
#include "database/DatabaseManager.h"
#include "database/SqliteRows.h"
#include "database/Transactions.h"
#include "editing/EditingSupport.h"
#include "editing/ModuleRecords.h"
#include "records/DatabaseRecordHolder.h"
#include "util/Dates.h"
#include "util/Log.h"
#include "util/TextHelpers.h"

namespace {

// The child tables whose rows "DeleteSubRecords" deletes, for each module
// whose view shows them, spelled as the record model names its modules.
const std::pair<const char*, const char*> kSubRecordTables[] = {
    {"facilities", "facilityIds"}, {"facilities", "phones"},          {"facilities", "contactLinks"},
    {"facilities", "chemicals"},   {"facilities", "attachments"},     {"contacts", "phones"},
    {"contacts", "contactLinks"},  {"chemicals", "storageLocations"}, {"chemicals", "mixtureComponents"},
};

// The list's spelling of the child table `module` shown in the view of
// `contextModule`, or the empty text when that view shows no such table.
// Table names are compared without regard to case, as SQLite compares them.
std::string SubRecordTable(const std::string& contextModule, const std::string& module)
{
    // The context module must match exactly, while the table name matches without regard to case.
    // For example, ("chemicals", "MixtureComponents") returns "mixtureComponents". Callers then
    // compare this returned spelling against exact names such as "contactLinks" or "chemicals".
    for (const auto& [context, table] : kSubRecordTables)
        if (contextModule == context && Poco::icompare(module, std::string(table)) == 0)
            return table;
    return "";
}

// Only these three modules may be deleted through "DeleteRecords". Any other name is refused
// before anything is attached or written.
bool IsListingModule(const std::string& module)
{
    return module == "facilities" || module == "contacts" || module == "chemicals";
}

// The history is read again after a deletion, because deleting the last facilities and contacts
// also clears it. The output is first replaced with an empty array, so it is never left holding
// earlier content.
void AddImportHistoryAsJson(GenericTreeElement& out)
{
    out = GenericTreeElement(GENERIC_TREE_ARRAY);
    std::vector<ImportHistoryRecord> rows;
    gDB.ReadImportHistoryRecords(gDB.db, rows);
    for (const ImportHistoryRecord& row : rows) {
        GenericTreeElement node;
        row.GetAsJson(node);
        out.PushArrayElement(node);
    }
}

}  // namespace

void InvoraApplication::HandleAjaxRequestDeleteRecords(GenericTreeElement& request, GenericTreeElement& actions)
{
    const std::string module = request.O("module").GetAsString(true);
    const std::string mode = request.O("mode").GetAsString(true);
    const std::string selectedRecordId = request.O("selectedRecordId").GetAsString(true);
    // The property name is read exactly as the request sends it.
    const std::string orphanChoice = request.O("ophanContactChoice").GetAsString(true);
    // The page may name one record it is showing. The reply then tells whether that record still
    // exists after the cascade; for example, a contact can be removed along with its last
    // facility.
    const std::string survivalModule =
        request.HasObjectProperty("survivalModule") ? request.O("survivalModule").GetAsString(true) : "";
    const std::string survivalRecordId =
        request.HasObjectProperty("survivalRecordId") ? request.O("survivalRecordId").GetAsString(true) : "";

    // Modes other than "recordId" take their ids from the listed records of the current search.
    // The module must therefore be the one being searched.
    if (module != _activeSearch.module) {
        AddShowErrorAction(actions,
                           "DeleteRecords got module " + module + " but the current module is " + _activeSearch.module,
                           nullptr, true);
        return;
    }
    // The survival module is checked against the known generators before RecordExists is given
    // that name.
    if (!IsListingModule(module) ||
        (!survivalModule.empty() && !DatabaseRecordHolder::GetModuleGenerator(survivalModule))) {
        AddShowErrorAction(actions, "DeleteRecords unknown module " + module + " " + survivalModule, nullptr, true);
        return;
    }
    ModuleRecords deleted;
    std::string status = DeleteRecordsAndChildRecords(module, mode, selectedRecordId, orphanChoice,
                                                      GetCurrentDateTimeStringForStorage(), deleted);
    if (status != "ok") {
        AddShowErrorAction(actions, "DeleteRecords failed in DeleteRecords(): " + status, nullptr, true);
        return;
    }
    bool survived = true;
    if (!survivalModule.empty()) {
        // If the existence check fails, the record is reported as not survived rather than as
        // still present.
        status = RecordExists(survivalModule, survivalRecordId, survived);
        if (status != "ok")
            survived = false;
    }
    GenericTreeElement totals;
    status = GetTotalRecordsAsJson(totals);
    if (status != "ok") {
        AddShowErrorAction(actions, "GetTotalRecordsAsJson() failed in DeleteRecords: " + status, nullptr, true);
        return;
    }
    GenericTreeElement deletedJson(GENERIC_TREE_OBJECT);
    deleted.GetAsJson(deletedJson);
    GenericTreeElement customFields;
    GetModuleMenuValueCountsAsJson(module, customFields);
    GenericTreeElement history;
    AddImportHistoryAsJson(history);
    GenericTreeElement survivedNode;
    survivedNode.SetBoolean(survived, true);
    AddAction(actions, "records-deleted", "deletedRecords", &deletedJson, "totalRecords", &totals, "customFields",
              &customFields, "importHistoryRecords", &history, "survived", &survivedNode);
}

std::string InvoraApplication::DeleteRecordsAndChildRecords(const std::string& module, const std::string& mode,
                                                            const std::string& recordId,
                                                            const std::string& orphanChoice,
                                                            const std::string& deletedDateTime,
                                                            ModuleRecords& deletedRecords)
{
    // The archive is attached as "deleted" before the transaction begins, so every copy into it is
    // committed or dropped together with the removals. The scope below closes the transaction
    // before the archive is detached.
    const std::string path = DeletedDatabasePath();
    DatabaseAttachmentObject archive;
    std::string status = archive.Attach(path, "deleted");
    if (status != "ok")
        return PrintError("DeleteRecordsAndChildRecords() unable attach deleted database: " + path + ", " +
                          sqlite3_errmsg(gDB.db));
    std::set<std::string> ids;
    // This is set from transaction.active. When it is false, an enclosing caller owns the
    // transaction, and the empty-database cleanup below is skipped.
    bool outermost = false;
    {
        DatabaseTransactionObject transaction(gDB.db, "DeleteRecordsAndChildRecords()");
        if (transaction.result != "ok")
            return "DeleteRecordsAndChildRecords() could not begin transaction: " + transaction.result;
        outermost = transaction.active;
        // Moves left by a transaction that was never committed here are stale.
        if (outermost)
            DiscardPendingAttachmentFolderMoves();
        // The three modes work as follows. "recordId" deletes exactly that id, whether or not it
        // is listed. "selected" takes every selected listed record plus the listed record with
        // that id. Any other mode takes only the listed record with that id. For example, with A
        // (selected), B and C (selected) listed, "selected" with id B gives {A, B, C}.
        if (mode == "recordId") {
            ids.insert(recordId);
        } else {
            for (const ListedRecord& listed : GetListedRecords(module))
                if ((mode == "selected" && listed.recordIsSelected) || listed.recordId == recordId)
                    ids.insert(listed.recordId);
        }
        std::set<std::string> associatedFacilityIds;
        std::set<std::string> associatedContactIds;
        // Contact links are deleted, and the facilities linked to deleted contacts are collected
        // so that they can be revalidated.
        status = DeleteRecordsAndChildRecordsAttached(module, ids, orphanChoice, true, false, associatedFacilityIds,
                                                      associatedContactIds, deletedDateTime, &deletedRecords);
        // The revalidation runs inside the same transaction, so its changes are committed or
        // dropped together with the deletion.
        if (status == "ok" && (!associatedFacilityIds.empty() || !associatedContactIds.empty()))
            status = gDB.AssociatedRecordsWereModified(gDB.db, associatedFacilityIds, associatedContactIds);
        if (status == "ok") {
            // After a successful outermost commit, CommitDeletion moves the attachment folders of
            // the deleted facilities. After a failed one it discards them.
            status = CommitDeletion(transaction);
            if (status != "ok")
                status = "DeleteRecordsAndChildRecords() could not complete transaction: " + status;
        }
        if (status != "ok")
            return status;
    }
    status = archive.Detach();
    if (status != "ok")
        return PrintError("DeleteRecordsAndChildRecords() unable to detach deleted database: " + path + ", " +
                          sqlite3_errmsg(gDB.db));

    // The counts start at -1, so the cleanup runs only when both counts are read successfully and
    // both are zero. It runs after the transaction and the detach, because SQLite cannot VACUUM
    // inside a transaction.
    int facilities = -1;
    int contacts = -1;
    if (outermost && Cache::GetRecordCount(gDB.db, "facilities", &facilities) == "ok" &&
        Cache::GetRecordCount(gDB.db, "contacts", &contacts) == "ok" && facilities == 0 && contacts == 0) {
        gDB.DoDatabaseExec("DELETE FROM ImportHistory", "delete import history", gDB.db);
        gDB.DoDatabaseExec("VACUUM", "vacuum empty database", gDB.db);
    }
    return "ok";
}

void InvoraApplication::HandleAjaxRequestDeleteSubRecords(GenericTreeElement& request, GenericTreeElement& actions)
{
    const std::string contextModule = request.O("contextModule").GetAsString(true);
    const std::string contextRecordId = request.O("contextRecordId").GetAsString(true);
    const std::string requestedModule = request.O("module").GetAsString(true);
    const std::string selectedRecordId = request.O("selectedRecordId").GetAsString(true);
    // An unknown pair is passed on as requested, and DeleteSubRecords then refuses it with that
    // name in its error.
    const std::string table = SubRecordTable(contextModule, requestedModule);
    const std::string& module = table.empty() ? requestedModule : table;

    ModuleRecords deleted;
    std::string status = DeleteSubRecords(contextModule, contextRecordId, module, selectedRecordId, deleted);
    if (status != "ok") {
        AddShowErrorAction(actions, "DeleteSubRecords() failed in DeleteSubRecords: " + status, nullptr, true);
        return;
    }
    // Removing a link from a contact's view changes no last-modified dates, and the reply carries
    // an empty date for it.
    const bool contactLinkOfContact = contextModule == "contacts" && module == "contactLinks";
    const std::string today = GetCurrentDateStringForStorage();
    if (!contactLinkOfContact)
        gDB.SetLastModifiedDate(contextModule, {contextRecordId}, today);
    // When the deleted row is a child of a chemical, the parent facility of that chemical is also
    // marked as modified on the same day.
    if (contextModule == "chemicals") {
        const std::string facilityId = Cache::GetParentFacilityIdForChemical(gDB.db, contextRecordId);
        if (!facilityId.empty())
            gDB.SetLastModifiedDate("facilities", {facilityId}, today);
    }
    // When the deleted row is a child of a contact, every facility associated with that contact is
    // marked as modified as well.
    if (contextModule == "contacts" && !contactLinkOfContact)
        SetLastModifiedOfFacilitiesAssociatedWithContact(contextRecordId, today);

    GenericTreeElement totals;
    status = GetTotalRecordsAsJson(totals);
    if (status != "ok") {
        AddShowErrorAction(actions, "GetTotalRecordsAsJson() failed in DeleteSubRecords: " + status, nullptr, true);
        return;
    }
    GenericTreeElement problems;
    GenericTreeElement childOrder;
    // The context record is validated again, which yields its problems and the new order of its
    // mini list for the reply.
    status = RevalidateRecordAsJson(contextModule, contextRecordId, problems, childOrder);
    if (status != "ok") {
        AddShowErrorAction(actions, "RevalidateModuleRecord() failed in DeleteSubRecords: " + status, nullptr, true);
        return;
    }
    GenericTreeElement customFields;
    GetModuleMenuValueCountsAsJson(module, customFields);
    GenericTreeElement deletedJson(GENERIC_TREE_OBJECT);
    deleted.GetAsJson(deletedJson);
    GenericTreeElement lastModified;
    lastModified.SetString(contactLinkOfContact ? "" : today, true);
    AddAction(actions, "sub-records-deleted", "customFields", &customFields, "validationProblems", &problems,
              "miniListRecordIdOrder", &childOrder, "deletedRecords", &deletedJson, "totalRecords", &totals,
              "lastModified", &lastModified);
}

std::string InvoraApplication::DeleteSubRecords(const std::string& contextModule, const std::string& contextRecordId,
                                                const std::string& module, const std::string& selectedRecordId,
                                                ModuleRecords& deletedRecords)
{
    // The pair is checked before the archive is attached, so a refused request changes nothing.
    if (SubRecordTable(contextModule, module).empty())
        return PrintError("DeleteSubRecords() cannot delete " + module + " records from the view of " + contextModule);
    const std::string path = DeletedDatabasePath();
    DatabaseAttachmentObject archive;
    std::string status = archive.Attach(path, "deleted");
    if (status != "ok")
        return PrintError("DeleteSubRecords(): " + status);
    {
        DatabaseTransactionObject transaction(gDB.db, "DeleteSubRecords()");
        if (transaction.result != "ok")
            return PrintError("DeleteSubRecords() could not begin transaction: " + transaction.result);
        if (transaction.active)
            DiscardPendingAttachmentFolderMoves();
        status = DeleteSubRecordsAttached(contextModule, contextRecordId, module, selectedRecordId, &deletedRecords);
        if (status == "ok") {
            status = CommitDeletion(transaction);
            if (status != "ok")
                status = PrintError("DeleteSubRecords() could not complete transaction: " + status);
        }
        if (status != "ok")
            return status;
    }
    status = archive.Detach();
    if (status != "ok")
        return PrintError("DeleteSubRecords(): " + status);
    return "ok";
}

std::string InvoraApplication::DeleteSubRecordsAttached(const std::string& contextModule,
                                                        const std::string& contextRecordId,
                                                        const std::string& requestedModule,
                                                        const std::string& selectedRecordId,
                                                        ModuleRecords* deletedRecords)
{
    const std::string module = SubRecordTable(contextModule, requestedModule);
    if (module.empty())
        return PrintError("DeleteSubRecordsAttached() cannot delete " + requestedModule + " records from the view of " +
                          contextModule);
    const std::string dateTime = GetCurrentDateTimeStringForStorage();
    // A chemical row shown in a facility's view is deleted with its whole cascade through the
    // "recordId" mode. When the caller passes no collection, a throwaway one takes the list of
    // deleted records.
    if (module == "chemicals") {
        ModuleRecords spare;
        return DeleteRecordsAndChildRecords("chemicals", "recordId", selectedRecordId, "", dateTime,
                                            deletedRecords ? *deletedRecords : spare);
    }
    std::string status;
    // The facility and contact at the two ends of the link are read first, because they cannot be
    // found once the link row is gone.
    if (module == "contactLinks") {
        std::set<std::string> facilityIds;
        std::set<std::string> contactIds;
        status = gDB.GetAssociatedRecordIds(gDB.db, {selectedRecordId}, facilityIds, contactIds);
        if (status != "ok")
            return status;
        // A link that yields more or fewer than one facility and one contact is refused, and
        // nothing is deleted.
        if (facilityIds.size() != 1 || contactIds.size() != 1)
            return PrintError(
                "DeleteSubRecords() did not get one facility and one contact for the deleted contact link");
        const std::string contactId = *contactIds.begin();
        // The contact is left without links when this link's facility, spelled
        // as this link spells it, is the one spelling its links give.
        const LinkedIds* linked = Cache::GetFacilitiesForContact(gDB.db, contactId);
        // A contact is removed only when the link is deleted from a facility's view. For example,
        // a contact whose links all name facility F1, spelled as this link spells it, has a
        // SpellingCount of 1 that equals F1, so it is orphaned. Deleting the link from the
        // contact's own view keeps the contact even when it is left with no links.
        const bool orphaned = contextModule == "facilities" && linked && linked->SpellingCount() == 1 &&
            *linked->begin() == *facilityIds.begin();
        status = gDB.DeleteRecords(gDB.db, "contactLinks", "linkId", selectedRecordId, "", "", dateTime);
        if (status != "ok")
            return status;
        if (orphaned) {
            std::set<std::string> dropFacilities;
            std::set<std::string> dropContacts;
            // Only this contact is deleted, and the facilities collected by that call are dropped.
            // The contact's id is then cleared, so the revalidation below names only the facility.
            status = DeleteRecordsAndChildRecordsAttached("contacts", contactIds, "keep-existing-orphans", true, false,
                                                          dropFacilities, dropContacts, dateTime, deletedRecords);
            if (status != "ok")
                return status;
            contactIds.clear();
        }
        return gDB.AssociatedRecordsWereModified(gDB.db, facilityIds, contactIds);
    }

    // A Utah facility's State ID value is read before its row is deleted. Other facilities that
    // share the value depend on it being unique, so they are re-evaluated afterwards.
    std::string stateIdValue;
    if (module == "facilityIds" && Poco::toUpper(Cache::GetFacilityState(gDB.db, contextRecordId)) == "UT") {
        status =
            ReadRows(gDB.db, "SELECT id FROM facilityIds WHERE recordId = ? AND type = 'State ID'", {selectedRecordId},
                     "DeleteSubRecordsAttached()", [&](const StatementRow& row) { stateIdValue = row.Text(0); });
        if (status != "ok")
            return PrintError("DeleteSubRecordsAttached(): " + status);
    }
    status = gDB.DeleteRecords(gDB.db, module, "recordId", selectedRecordId, "", "", dateTime);
    if (deletedRecords)
        deletedRecords->Insert(module, selectedRecordId);
    if (status == "ok" && !StringIsEmptyOrWhitespace(stateIdValue))
        status = gDB.RevalidateFacilitiesForChangedStateIdValue(gDB.db, {stateIdValue});
    // The caches are cleared on every path that reaches this point, because child rows may have
    // changed.
    Cache::ClearCachesRelatedToModule("");
    return status;
}
