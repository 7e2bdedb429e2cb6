// ImportContactMerge.cpp
//
// Contacts of an integration are merged by content, whatever the user chose
// for facilities: a staged contact that brings nothing new over the stored
// one of its identifier is dropped and its facilities linked to the stored
// one; one that differs comes in under a new identifier with its phones and
// links. The staged links then follow re-identified facilities and contacts.
#include <memory>
#include <set>

#include "app/InvoraApplication.h"
#include "database/DatabaseManager.h"
#include "import/ImportIntegrationRekey.h"
#include "import/ImportIntegrationSteps.h"
#include "records/DatabaseRecordHolder.h"
#include "records/EpcraContact.h"
#include "records/EpcraContactLink.h"
#include "util/Log.h"
#include "util/NumberText.h"
#include "util/RecordIdentifiers.h"
#include "util/TextCompare.h"

namespace {

const char kCaller[] = "IntegrateImportRecordsAttached()";
constexpr int kProgressInterval = 100;

// The staged contact and the stored one of the same identifier.
std::string ReadContactPair(const std::string& contactId, std::unique_ptr<DatabaseRecord>& staged,
                            std::unique_ptr<DatabaseRecord>& stored)
{
    DatabaseRecordHolder stagedHolder("import.contacts", ListedRecord(contactId));
    std::string status = stagedHolder.Read(gDB.db, true);
    if (status != "ok" || !stagedHolder.GetRecord())
        return PrintError(std::string(kCaller) + " unable to read import contact " + contactId + ": " + status);
    DatabaseRecordHolder storedHolder("contacts", ListedRecord(contactId));
    status = storedHolder.Read(gDB.db, true);
    if (status != "ok" || !storedHolder.GetRecord())
        return PrintError(std::string(kCaller) + " unable to read database contact " + contactId + ": " + status);
    staged = stagedHolder.ReleaseRecord();
    stored = storedHolder.ReleaseRecord();
    return "ok";
}

// Step 1: decides every staged contact whose identifier is already stored.
std::string CompareMatchingContacts(ImportIntegrationSets& sets, int year, RecordIdSet& unchanged,
                                    RecordIdSet& renamed)
{
    RecordIdSet existing;
    std::string status = ReadRecordIdSet("contacts", existing);
    if (status != "ok")
        return PrintError(std::string(kCaller) + " unable to read existing contact record IDs: " + status);
    // Staged contacts whose id is a stored one's.
    RecordIdSet matching;
    for (const std::string& id : sets.incomingContacts)
        if (existing.count(id))
            matching.insert(id);

    const std::string prefix = GetQuentaIdPrefixForModule("contacts");
    RecordIdMap newIds;
    int count = 0;
    for (const std::string& contactId : matching) {
        if (count != 0 && count % kProgressInterval == 0)
            ShowImportProgress("Comparing contacts (" + FormatNumberWithCommas(count) + ") ...");
        ++count;
        std::unique_ptr<DatabaseRecord> staged, stored;
        status = ReadContactPair(contactId, staged, stored);
        if (status != "ok")
            return status;
        if (static_cast<EpcraContact&>(*staged).Equals(static_cast<EpcraContact&>(*stored))) {
            unchanged.insert(contactId);
            continue;
        }
        const std::string newId = GenerateQuentaId(prefix, year);
        newIds[contactId] = newId;
        sets.incomingContacts.erase(contactId);
        sets.incomingContacts.insert(newId);
        renamed.insert(newId);
    }
    const StagedRekey rekeys[] = {
        {"import.contacts", "recordId", false},
        {"import.contactLinks", "contactRecordId", false},
        {"import.phones", "parentRecordId", true},
    };
    for (const StagedRekey& rekey : rekeys) {
        status = RekeyStagedRows(gDB.db, rekey, newIds, year, nullptr, kCaller);
        if (status != "ok")
            return status;
    }
    return "ok";
}

}  // namespace

std::string MergeStagedContacts(ImportIntegrationSets& sets, const std::string& importStamp, int reportingYear)
{
    RecordIdSet unchanged, renamed;
    std::string status = CompareMatchingContacts(sets, reportingYear, unchanged, renamed);
    if (status != "ok")
        return status;

    // Step 2: contacts that bring something, then their phones (facility
    // phones came with the facilities).
    // Contacts are read and written one by one: reading a contact keeps only
    // its non-blank types.
    status = CopyStagedTable("contacts", importStamp,
                             [&](DatabaseRecord& contact) { return !unchanged.count(contact.GetRecordId()); });
    if (status != "ok")
        return status;
    StagedIdFilter unchangedContacts("import_unchanged_contacts");
    status = unchangedContacts.Fill(unchanged);
    if (status != "ok")
        return status;
    StagedIdFilter incomingContacts("import_incoming_contacts");
    status = incomingContacts.Fill(sets.incomingContacts);
    if (status != "ok")
        return status;
    status = InsertStagedRows("phones", importStamp,
                              incomingContacts.Holds("parentRecordId") + " AND NOT ( " +
                                  unchangedContacts.Holds("parentRecordId") + " )");
    if (status != "ok")
        return status;

    // Step 3: links, each pair of facility and contact once. When no
    // facility or contact changed its identifier, no link needs a new one:
    // the links are copied in bulk, the first of each pair kept.
    if (sets.facilityNewIds.empty() && renamed.empty()) {
        StagedIdFilter incomingFacilities("import_linked_facilities");
        status = incomingFacilities.Fill(sets.incomingFacilities);
        if (status != "ok")
            return status;
        return InsertStagedRows("contactLinks", importStamp,
                                incomingFacilities.Holds("facilityRecordId") + " AND " +
                                    incomingContacts.Holds("contactRecordId") +
                                    " AND rowid IN ( SELECT min(rowid) FROM import.ContactLinks GROUP BY "
                                    "facilityRecordId, contactRecordId )",
                                "Integrating facility/contact links ...");
    }
    const std::string linkPrefix = GetQuentaIdPrefixForModule("contactLinks");
    RecordIdPairSet added;
    return CopyStagedTable(
        "contactLinks", importStamp,
        [&](DatabaseRecord& record) {
            EpcraContactLink& link = static_cast<EpcraContactLink&>(record);
            auto facility = sets.facilityNewIds.find(link.facilityRecordId);
            if (facility != sets.facilityNewIds.end()) {
                link.facilityRecordId = facility->second;
                link.linkId = GenerateQuentaId(linkPrefix, reportingYear);
            } else if (renamed.count(link.contactRecordId)) {
                link.linkId = GenerateQuentaId(linkPrefix, reportingYear);
            }
            if (!sets.incomingFacilities.count(link.facilityRecordId) ||
                !sets.incomingContacts.count(link.contactRecordId))
                return false;
            return added.insert({link.facilityRecordId, link.contactRecordId}).second;
        },
        "Integrating facility/contact links ...");
}
