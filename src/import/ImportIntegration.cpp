// ImportIntegration.cpp
//
// Integrating a staged import into the user's database: all or nothing, in
// one transaction on the main connection with the staging database attached
// as "import" and the archive as "deleted". Matching facilities are replaced
// (archived first) or, with the choice "generate", given new identifiers in
// the staging database; attachment files reach the store after the commit.
#include "app/InvoraApplication.h"

#include <memory>

#include <Poco/File.h>
#include <Poco/Path.h>

#include "database/Cache.h"
#include "database/DatabaseManager.h"
#include "database/SqliteHelpers.h"
#include "database/SqliteRows.h"
#include "database/Statement.h"
#include "database/Transactions.h"
#include "editing/EditingSupport.h"
#include "import/ImportIntegrationAttachments.h"
#include "import/ImportIntegrationRekey.h"
#include "import/ImportIntegrationSteps.h"
#include "records/DatabaseRecordHolder.h"
#include "util/ApplicationServices.h"
#include "util/DataFolderPaths.h"
#include "util/Files.h"
#include "util/Log.h"
#include "util/NumberText.h"
#include "util/RecordIdentifiers.h"
#include "util/TextCompare.h"

namespace {

const char kCaller[] = "IntegrateImportRecordsAttached()";

// Rows copied by the first pass, owners before the rows that point at them.
const char* const kFirstCopyTables[] = {
    "facilities", "phones",           "facilityIds",       "attachments",         "stateFieldsFacilities",
    "chemicals",  "storageLocations", "mixtureComponents", "stateFieldsChemicals"};

// Progress of the re-identification: one message per this many facilities.
constexpr int kProgressInterval = 100;

// How the rows below a re-identified facility follow it, in order: the
// chemicals' map is filled before the chemical rows' owners are changed.
struct FacilityRekey {
    StagedRekey change;
    bool byChemical;      // owner looked up in the chemical map
    bool fillsChemicals;  // new chemical ids recorded in the chemical map
};

const FacilityRekey kFacilityRekeys[] = {
    {{"import.facilities", "recordId", false}, false, false},
    {{"import.stateFieldsFacilities", "parentRecordId", false}, false, false},
    {{"import.phones", "parentRecordId", true}, false, false},
    {{"import.facilityIds", "parentRecordId", true}, false, false},
    {{"import.attachments", "parentRecordId", true}, false, false},
    {{"import.chemicals", "parentRecordId", true}, false, true},
    {{"import.stateFieldsChemicals", "parentRecordId", false}, true, false},
    {{"import.storageLocations", "parentRecordId", true}, true, false},
    {{"import.mixtureComponents", "parentRecordId", true}, true, false},
};

// Only the staging pass whose stamp the user interface brings back, and only
// when it ended valid and was not cancelled, may be merged, and only once.
std::string CheckImportStagingPassForIntegration(const std::string& importStamp)
{
    const ImportStagingResult& pass = gQVF.LastImportStagingResult();
    const char* reason = nullptr;
    if (pass.stamp.empty())
        reason = "no import file has been processed";
    else if (pass.stamp != importStamp)
        reason = "the import file processed last is another one";
    else if (pass.cancelled)
        reason = "processing the import file was cancelled";
    else if (!pass.valid)
        reason = "the import file has errors or has already been integrated";
    if (!reason)
        return "ok";
    return PrintError(std::string("IntegrateImportRecords(): the staged records cannot be integrated: ") + reason);
}

// Gives every matching facility, and every row below it, a new identifier in
// the staging database; the facilities leave `matching`.
std::string GenerateStagedFacilityIds(RecordIdSet& matching, ImportIntegrationSets& sets, int year)
{
    const std::string prefix = GetQuentaIdPrefixForModule("facilities");
    int count = 0;
    for (const std::string& oldId : matching) {
        if (count != 0 && count % kProgressInterval == 0)
            ShowImportProgress("Generating record IDs (" + FormatNumberWithCommas(count) + ") ...");
        ++count;
        const std::string newId = GenerateQuentaId(prefix, year);
        sets.facilityNewIds[oldId] = newId;
        sets.incomingFacilities.erase(oldId);
        sets.incomingFacilities.insert(newId);
    }
    matching.clear();
    RecordIdMap chemicalNewIds;
    for (const FacilityRekey& rekey : kFacilityRekeys) {
        const std::string status =
            RekeyStagedRows(gDB.db, rekey.change, rekey.byChemical ? chemicalNewIds : sets.facilityNewIds, year,
                            rekey.fillsChemicals ? &chemicalNewIds : nullptr, kCaller);
        if (status != "ok")
            return status;
    }
    return "ok";
}

// Everything of the integration that runs inside its transaction: the
// choice for matching facilities, both copy passes, the contact merge, the
// attachment files into the holding folder and the revalidation mark.
std::string IntegrateStagedRecords(const std::string& choice, const std::string& importStamp,
                                   RecordIdSet& matching, ImportIntegrationSets& sets,
                                   ImportAttachmentHolding& holding)
{
    std::string status;
    // Exactly "generate": any other text, "Generate" too, means replace.
    if (choice == "generate") {
        status = GenerateStagedFacilityIds(matching, sets, gQVF.GetDataReportingYear());
        if (status != "ok")
            return status;
    }
    if (!matching.empty()) {
        std::set<std::string> facilities, contacts;
        std::set<std::string> replaced(matching.begin(), matching.end());
        status = gQVF.DeleteRecordsAndChildRecordsAttached("facilities", replaced, "keep-existing-orphans", true, false,
                                                           facilities, contacts, importStamp, nullptr);
        if (status != "ok")
            return PrintError("IntegrateImportRecords(): " + status);
        matching.clear();
    }
    DeferredIndexes deferred;
    status = deferred.DropOfEmptyTables();
    if (status != "ok")
        return status;
    StagedIdFilter incomingFacilities("import_incoming_facilities");
    status = incomingFacilities.Fill(sets.incomingFacilities);
    if (status != "ok")
        return status;
    for (const char* table : kFirstCopyTables) {
        // Contact phones follow their contacts in the contact merge.
        const bool phones = std::string(table) == "phones";
        status = InsertStagedRows(table, importStamp, phones ? incomingFacilities.Holds("parentRecordId") : "");
        if (status != "ok")
            return status;
    }
    status = MergeStagedContacts(sets, importStamp, gQVF.GetDataReportingYear());
    if (status != "ok")
        return status;
    status = deferred.Recreate();
    if (status != "ok")
        return status;
    status = holding.CopyStagedFolders(sets.facilityNewIds);
    if (status != "ok")
        return status;
    // Integrated rows carry validation flags 0 until the whole database is
    // checked again; the mark is committed with them so that a failed or
    // skipped revalidation is retried.
    return SaveDatabaseNeedsRevalidationFlag(true);
}

}  // namespace

void ShowImportProgress(const std::string& message)
{
    GetApplicationServices().SetProgressMessage("Import", message);
}

std::string CopyStagedTable(const std::string& table, const std::string& importStamp,
                            const std::function<bool(DatabaseRecord&)>& keep, const std::string& progressMessage)
{
    ShowImportProgress(progressMessage.empty() ? "Integrating " + GetQuentaDisplayNameForModule(table) + " ..."
                                               : progressMessage);
    DatabaseRecord* prototype = DatabaseRecordHolder::GetModuleGenerator(table);
    const std::string sql = "SELECT rowid, * FROM import." + table;
    if (!prototype)
        return PrintError("IntegrateImportRecords() unable to prepare statement " + QuotedStatementStart(sql) +
                          ", unknown table");
    Statement select(gDB.db, sql, "IntegrateImportRecords()");
    return select.EachRow([&](const StatementRow&) -> std::string {
        std::unique_ptr<DatabaseRecord> record(prototype->Generate());
        if (!record || record->ExtractFromDatabaseStatement(gDB.db, select.Container()) != "ok")
            return PrintError("IntegrateImportRecords() unable to read from module " + table + ", " +
                              SqliteErrorText(gDB.db));
        if (!keep(*record))
            return "ok";
        record->importDateTime = importStamp;
        const std::string status = record->AddToDatabase(gDB.db);
        if (status != "ok")
            return PrintError("IntegrateImportRecords() unable to add record to database: " + status);
        return "ok";
    });
}

std::string InvoraApplication::IntegrateImportRecords(const std::string& choice, const std::string& importDateTimeStamp,
                                                      int& numFacilities)
{
    _importIntegrationCommitted = false;
    std::string status = CheckImportStagingPassForIntegration(importDateTimeStamp);
    if (status != "ok")
        return status;
    const std::string stagingPath = StagingDatabasePath(GetApplicationServices().DataFolderPath());
    // Attaching a missing file would create an empty one and merge nothing.
    if (!IsRegularFile(stagingPath))
        return PrintError("IntegrateImportRecords(): the staged import " + stagingPath + " does not exist");
    DatabaseAttachmentObject staging;
    status = staging.Attach(stagingPath, "import");
    if (status != "ok")
        return PrintError("IntegrateImportRecords(): " + status);
    DatabaseAttachmentObject archive;
    status = archive.Attach(DeletedDatabasePath(), "deleted");
    if (status != "ok")
        return PrintError("IntegrateImportRecords(): " + status);

    status = IntegrateImportRecordsAttached(choice, importDateTimeStamp, numFacilities);

    std::string detached = staging.Detach();
    if (detached == "ok")
        detached = archive.Detach();
    if (detached != "ok")
        return PrintError("IntegrateImportRecords(): " + detached);
    return status;
}

std::string InvoraApplication::IntegrateImportRecordsAttached(const std::string& choice,
                                                              const std::string& importDateTimeStamp,
                                                              int& numFacilities)
{
    PrintMessage("Integrating import records ...", 0);
    ShowImportProgress("Integrating imported records into the database ...");
    // The deletion below decides orphaned contacts from the stored links.
    Cache::ClearCachesRelatedToModule("");
    std::string status = Cache::FillContactsToFacilitiesCache(gDB.db);
    if (status != "ok")
        return PrintError(std::string(kCaller) + " unable to read contact links: " + status);

    ImportIntegrationSets sets;
    status = ReadRecordIdSet("import.facilities", sets.incomingFacilities);
    if (status != "ok")
        return PrintError(std::string(kCaller) + " unable to read incoming facility record IDs: " + status);
    numFacilities = static_cast<int>(sets.incomingFacilities.size());
    RecordIdSet existing;
    status = ReadRecordIdSet("facilities", existing);
    if (status != "ok")
        return PrintError(std::string(kCaller) + " unable to read existing facility record IDs: " + status);
    // A staged facility whose id differs from a stored one only in case is
    // that facility coming back; it is named as stored, whose spelling its
    // rows and attachment folder carry.
    RecordIdSet matching;
    for (const std::string& id : existing)
        if (sets.incomingFacilities.count(id))
            matching.insert(id);
    status = ReadRecordIdSet("import.contacts", sets.incomingContacts);
    if (status != "ok")
        return PrintError(std::string(kCaller) + " unable to read incoming contact record IDs: " + status);

    ImportAttachmentHolding holding;
    const bool revalidationWasDue = DatabaseNeedsRevalidationFlag();
    {
        DatabaseTransactionObject transaction(gDB.db, "IntegrateImportRecords()");
        if (transaction.result != "ok")
            return transaction.result;
        // Inside someone else's transaction nothing here could be all or
        // nothing, and the folder moves would wait for a commit not ours.
        if (!transaction.active)
            return PrintError(std::string(kCaller) + " cannot run inside another transaction");
        DiscardPendingAttachmentFolderMoves();
        status = IntegrateStagedRecords(choice, importDateTimeStamp, matching, sets, holding);
        if (status == "ok")
            status = CommitDeletion(transaction);
        if (status != "ok") {
            transaction.Rollback();
            // What the caches learnt inside the transaction is gone with it.
            Cache::ClearCachesRelatedToModule("");
            Cache::InvalidateRecordCount("");
            DiscardPendingAttachmentFolderMoves();
            SetDatabaseNeedsRevalidationFlag(revalidationWasDue);
            return status;  // the holding folder goes with `holding`
        }
    }
    _importIntegrationCommitted = true;
    // The staged records are in; integrating them again would add them twice.
    ImportStagingResult consumed = LastImportStagingResult();
    consumed.valid = false;
    SetLastImportStagingResult(consumed);
    return holding.PlaceInAttachmentStore();
}
