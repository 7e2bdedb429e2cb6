// LinkRecords.cpp
//
// "LinkAssociatedRecords": contact links between the records the user
// picked and the record (or selected records) the user works on, created in
// one transaction with the refresh of every facility and contact involved.
// Only stored facilities and contacts are linked, each pair once.
#include "app/InvoraApplication.h"

#include "app/AjaxActions.h"
#include "database/Cache.h"
#include "database/DatabaseManager.h"
#include "database/Transactions.h"
#include "editing/EditingSupport.h"
#include "records/DatabaseRecordHolder.h"
#include "records/EpcraContactLink.h"
#include "util/Dates.h"
#include "util/NumberText.h"
#include "util/RecordIdentifiers.h"
#include "util/TextCompare.h"

namespace {

// Builds the text shown after linking. In "individual" and "details" mode only `created` counts,
// and only for the two listing modules. From facilities with nothing new it gives an empty text.
// From contacts it always names the count, even 0. Other modes give a summary and, after a blank
// line, the pairs that were already linked. For example, created 3 and existed 1 give "3
// facility/contact links were created." and then "1 facility/contact link already existed."
std::string LinkMessage(const std::string& listingModule, const std::string& mode, int created, int existed)
{
    if (mode == "individual" || mode == "details") {
        if (listingModule == "facilities" && created > 0)
            return "The selected contact was added to " + IntToString(created) + " " +
                (created == 1 ? "facility" : "facilities") + ".";
        if (listingModule == "contacts")
            return FormatNumberWithCommas(created) + " " + (created == 1 ? "contact was" : "contacts were") +
                " added to the selected facility.";
        return "";
    }
    std::string message = FormatNumberWithCommas(created) + " facility/contact " +
        (created == 1 ? "link was" : "links were") + " created.";
    if (existed > 0)
        message += "\n\n" + FormatNumberWithCommas(existed) + " facility/contact " + (existed == 1 ? "link" : "links") +
            " already existed.";
    return message;
}

// Refuses identifiers that name no stored record of the module.
std::string CheckStored(const std::string& module, const std::vector<std::string>& ids)
{
    // The set removes repeated identifiers. An empty list leaves nothing to refuse, so only the
    // read's own status can fail it.
    std::set<std::string> wanted(ids.begin(), ids.end());
    std::set<std::string> read;
    const std::string status = ReadStoredRecordIds(module, wanted, read);
    if (status != "ok")
        return status;
    const RecordIdSet stored(read.begin(), read.end());
    // Identifiers are checked in ascending order, and the first unknown one is the one reported.
    for (const std::string& id : wanted)
        if (!stored.count(id))
            return "LinkAssociatedRecords no record of " + module + " has the recordId " + id;
    return "ok";
}

// Whether a stored link ties the contact to the facility.
bool IsLinked(const std::string& facilityId, const std::string& contactId)
{
    // A facility with no contact list in the cache counts as unlinked.
    const LinkedIds* contacts = Cache::GetContactsForFacility(gDB.db, facilityId);
    return contacts && contacts->Contains(contactId);
}

}  // namespace

void InvoraApplication::HandleAjaxRequestLinkAssociatedRecords(GenericTreeElement& request, GenericTreeElement& actions)
{
    const std::string listingModule = request.O("listingModule").GetAsString(true);
    const std::string activeModule = request.O("activeModule").GetAsString(true);
    const std::string selectedRecordId = request.O("selectedRecordId").GetAsString(true);
    const std::string mode = request.O("mode").GetAsString(true);
    std::vector<std::string> associatedRecordIds;
    request.O("associatedRecordIds").GetAsStringArray(associatedRecordIds);
    GenericTreeElement lastModified;
    // The date is taken before the link is made and is sent back only in "details" mode.
    lastModified.SetString(GetCurrentDateStringForStorage(), true);

    std::string message;
    std::string status =
        LinkAssociatedRecords(listingModule, activeModule, selectedRecordId, mode, associatedRecordIds, message);
    if (status != "ok") {
        AddShowErrorAction(actions, "LinkAssociatedRecords() failed: " + status, nullptr, true);
        return;
    }
    GenericTreeElement messageNode;
    messageNode.SetString(message, true);
    // Only "details" mode needs the record redrawn; the other modes send the message alone.
    if (mode != "details") {
        AddAction(actions, "linked-associated-records", "message", &messageNode);
        return;
    }
    GenericTreeElement problems;
    GenericTreeElement childOrder;
    // This runs after LinkAssociatedRecords has committed, so a failure here reports an error but
    // the new links stay.
    status = RevalidateRecordAsJson(activeModule, selectedRecordId, problems, childOrder);
    if (status != "ok") {
        AddShowErrorAction(actions, "gDB.RevalidateModuleRecord() failed in LinkAssociatedRecords(): " + status,
                           nullptr, true);
        return;
    }
    DatabaseRecordHolder holder(activeModule, ListedRecord(selectedRecordId));
    GenericTreeElement associated(GENERIC_TREE_ARRAY);
    status = holder.Read(gDB.db, false);
    if (status == "ok")
        status = holder.GetAssociatedRecordsAsJson(gDB.db, associated);
    if (status != "ok") {
        AddShowErrorAction(actions, "LinkAssociatedRecords failed in GetAssociatedRecordsAsJson(): " + status, nullptr,
                           false);
        return;
    }
    // The response property is named after the side that is not the active module.
    const std::string key = activeModule == "contacts" ? "facilityRecords"
        : activeModule == "facilities"                 ? "contactRecords"
                                                       : "associatedRecords";
    AddAction(actions, "linked-associated-records", "message", &messageNode, key, &associated, "validationProblems",
              &problems, "miniListRecordIdOrder", &childOrder, "lastModified", &lastModified);
}

std::string InvoraApplication::LinkAssociatedRecords(const std::string& listingModule,
                                                     const std::string& /*activeModule*/,
                                                     const std::string& selectedRecordId, const std::string& mode,
                                                     const std::vector<std::string>& associatedRecordIds,
                                                     std::string& message)
{
    // Links join a facility and a contact, so the user's records are always of the other module
    // than the picked ones.
    if (listingModule != "facilities" && listingModule != "contacts")
        return "LinkAssociatedRecords cannot link records of " + listingModule;
    const std::string userModule = listingModule == "facilities" ? "contacts" : "facilities";
    std::vector<std::string> userIds;
    // A single record comes from the request. Otherwise the list's selection is used, and it must
    // be of userModule: picking contacts means the selected records must be facilities.
    if (mode == "individual" || mode == "details") {
        userIds.push_back(selectedRecordId);
    } else {
        if (_activeSearch.module != userModule)
            return "LinkAssociatedRecords the selected records are " + _activeSearch.module + ", not " + userModule;
        GetSelectedRecordIds(_activeSearch.module, userIds);
    }
    // Both sides are checked before the transaction begins, so an unknown identifier writes
    // nothing.
    std::string status = CheckStored(listingModule, associatedRecordIds);
    if (status == "ok")
        status = CheckStored(userModule, userIds);
    if (status != "ok")
        return status;

    Cache::GetFacilitiesForContact(gDB.db, "");
    DatabaseTransactionObject transaction(gDB.db, "InvoraApplication::LinkAssociatedRecords()");
    if (transaction.result != "ok")
        return "LinkAssociatedRecords could not begin transaction: " + transaction.result;
    int created = 0;
    int existed = 0;
    std::set<std::string> facilityIds;
    std::set<std::string> contactIds;
    RecordIdPairSet seen;
    // Each picked record is paired with each user record, so 2 picked and 3 selected give 6 pairs.
    for (const std::string& picked : associatedRecordIds) {
        for (const std::string& userId : userIds) {
            EpcraContactLink link;
            link.contactRecordId = listingModule == "facilities" ? userId : picked;
            link.facilityRecordId = listingModule == "facilities" ? picked : userId;
            // The sets take every facility and contact named, including pairs that are already
            // linked, so each of them is refreshed.
            facilityIds.insert(link.facilityRecordId);
            contactIds.insert(link.contactRecordId);
            // A pair named twice in one request is one link.
            if (!seen.insert({link.facilityRecordId, link.contactRecordId}).second)
                continue;
            // An existing link is counted rather than written again.
            if (IsLinked(link.facilityRecordId, link.contactRecordId)) {
                ++existed;
                continue;
            }
            // Each new link gets its own identifier, made with the data reporting year.
            link.linkId = GenerateQuentaId("CKVR", GetDataReportingYear());
            status = link.AddToDatabase(gDB.db);
            // The function returns before the commit, and the message is left unset.
            if (status != "ok")
                return "AddToDatabase() failed in LinkAssociatedRecords: " + status;
            ++created;
        }
    }
    // Cleared after every insert, so contact lookups made later do not rely on link lists cached
    // before them.
    Cache::ClearCachesRelatedToModule("contacts");
    // The refresh runs in the same transaction as the new links.
    status = gDB.AssociatedRecordsWereModified(gDB.db, facilityIds, contactIds);
    if (status != "ok")
        return "LinkAssociatedRecords(: " + status;
    status = transaction.Commit();
    if (status != "ok")
        return "LinkAssociatedRecords() could not complete transaction: " + status;
    // The message is set only once the commit has succeeded.
    message = LinkMessage(listingModule, mode, created, existed);
    return "ok";
}
