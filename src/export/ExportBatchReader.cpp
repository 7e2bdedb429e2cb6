// ExportBatchReader.cpp
//
// The reading half of the export loop. The selection is tested on the
// recordId column before a row is extracted. The ids of the selected records
// are first listed in export order in a temporary table; each child table is
// then read by one query joined to that list, in export order and by rowid
// within a parent (the order shows in the files), and each batch takes the
// child rows up to its last record, so no table is read twice however small
// the batches and nothing is held beyond the batch.
#include "export/ExportBatchReader.h"

#include <utility>

#include <Poco/String.h>

#include "app/InvoraApplication.h"
#include "database/DatabaseManager.h"
#include "database/SqliteHelpers.h"
#include "database/SqliteRows.h"
#include "database/Transactions.h"
#include "export/ExportArchive.h"
#include "export/ExportFiles.h"
#include "export/ExportQuery.h"
#include "records/EpcraChemical.h"
#include "records/EpcraContact.h"
#include "records/EpcraContactLink.h"
#include "records/EpcraFacility.h"
#include "util/ApplicationServices.h"
#include "util/Log.h"

namespace {

const char kCaller[] = "ExportFile()";

std::string ColumnText(sqlite3_stmt* stmt, int column)
{
    const unsigned char* text = column >= 0 ? sqlite3_column_text(stmt, column) : nullptr;
    return text ? reinterpret_cast<const char*>(text) : "";
}

const char* const kOrderTable = kExportOrderTable;
// A facilities export's chemicals in export order: by their facility's
// position, then by rowid, as the Chemicals query hands them out.
const char kChemicalOrderTable[] = "temp.ExportChemicalOrder";

// The column of a child table that names the record it belongs to.
const char* OwnerColumn(const std::string& table)
{
    return table == "ContactLinks" ? "facilityRecordId" : "parentRecordId";
}

}  // namespace

std::unique_ptr<DatabaseRecord> NewModuleRecord(const std::string& module)
{
    if (module == "facilities")
        return std::make_unique<EpcraFacility>();
    if (module == "contacts")
        return std::make_unique<EpcraContact>();
    if (module == "chemicals")
        return std::make_unique<EpcraChemical>();
    return nullptr;
}

int FindResultColumn(sqlite3_stmt* stmt, const char* name)
{
    const int count = sqlite3_column_count(stmt);
    for (int i = 0; i < count; ++i) {
        const char* column = sqlite3_column_name(stmt, i);
        if (column && std::string(column) == name)
            return i;
    }
    return -1;
}

ExportBatchReader::ExportBatchReader(const ExportOptions& options, const std::string& module,
                                     const std::set<std::string>* selection, const std::string& dataFolder,
                                     ExportArchive* attachmentArchive, int* missingAttachmentFiles, size_t batchSize)
    : _options(options), _module(module), _selection(selection), _dataFolder(dataFolder),
      _attachmentArchive(attachmentArchive), _missingAttachmentFiles(missingAttachmentFiles), _batchSize(batchSize)
{}

// A chemical's child table read in a facilities export: in the chemicals'
// own export order, listed once, rather than joined through Chemicals again.
bool ExportBatchReader::ReadByChemicalOrder(const std::string& table) const
{
    return _module == "facilities" &&
        (table == "StateFieldsChemicals" || table == "StorageLocations" || table == "MixtureComponents");
}

// The child rows of the listed records in export order: a chemical's
// children, in a facilities export, by their chemical's order within its
// facility. The list's position is the last column.
std::string ExportBatchReader::ChildQuery(const std::string& table) const
{
    const char* order = ReadByChemicalOrder(table) ? kChemicalOrderTable : kOrderTable;
    return std::string("SELECT c.rowid, c.*, o.position FROM ") + order + " o JOIN " + table + " c ON c." +
        OwnerColumn(table) + " = o.recordId ORDER BY o.position, c.rowid";
}

ExportBatchReader::~ExportBatchReader()
{
    _children.clear();
    sqlite3_finalize(_main.stmt);
    _main.stmt = nullptr;
    if (_orderListed)
        gDB.DoDatabaseExec(std::string("DROP TABLE IF EXISTS ") + kOrderTable + "; DROP TABLE IF EXISTS " +
                               kChemicalOrderTable,
                           "", gDB.db);
}

std::string ExportBatchReader::ListSelectedInOrder()
{
    sqlite3* db = gDB.db;
    const std::string create = std::string("CREATE TEMP TABLE IF NOT EXISTS ExportOrder "
                                           "(position INTEGER PRIMARY KEY, recordId TEXT); DELETE FROM ") +
        kOrderTable +
        "; CREATE TEMP TABLE IF NOT EXISTS ExportChemicalOrder (position INTEGER PRIMARY KEY, recordId TEXT); "
        "DELETE FROM " +
        kChemicalOrderTable;
    if (sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        return PrintError(std::string(kCaller) + " could not list the selected records: " + SqliteErrorText(db));
    _orderListed = true;
    SqliteStmtContainer insert;
    const std::string sql = std::string("INSERT INTO ") + kOrderTable + " (position, recordId) VALUES (?, ?)";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &insert.stmt, nullptr) != SQLITE_OK)
        return PrintError(std::string(kCaller) + " unable to prepare statement '" + sql + "': " + SqliteErrorText(db));
    DatabaseTransactionObject transaction(db, kCaller);
    if (transaction.result != "ok")
        return PrintError(std::string(kCaller) + " could not begin transaction: " + transaction.result);
    int64_t position = 0;
    std::string status = StepRows(_main.stmt, kCaller, [&](sqlite3_stmt* stmt) -> std::string {
        const std::string id = ColumnText(stmt, _recordIdColumn);
        if (_selection && _selection->count(id) == 0)
            return "ok";
        sqlite3_bind_int64(insert.stmt, 1, ++position);
        sqlite3_bind_text(insert.stmt, 2, id.c_str(), -1, SQLITE_TRANSIENT);
        const int step = sqlite3_step(insert.stmt);
        sqlite3_reset(insert.stmt);
        if (step != SQLITE_DONE)
            return PrintError(std::string(kCaller) + " could not list a selected record: " + SqliteErrorText(db));
        return "ok";
    });
    sqlite3_reset(_main.stmt);
    if (status != "ok")
        return status;
    if (_module == "facilities") {
        const std::string chemicals = std::string("INSERT INTO ") + kChemicalOrderTable +
            " (recordId) SELECT p.recordId FROM " + kOrderTable +
            " o JOIN Chemicals p ON p.parentRecordId = o.recordId ORDER BY o.position, p.rowid";
        if (sqlite3_exec(db, chemicals.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            return PrintError(std::string(kCaller) + " could not list the selected chemicals: " + SqliteErrorText(db));
    }
    return transaction.Commit();
}

template <class Record, class OnRecord>
std::string ExportBatchReader::ReadChildRows(const std::string& table, const std::string& what,
                                             const ExportRecordsById& owners, OnRecord onRecord)
{
    ExportChildCursor& cursor = _children[table];
    if (!cursor.IsPrepared()) {
        const std::string status = cursor.Prepare(gDB.db, ChildQuery(table), OwnerColumn(table), kCaller);
        if (status != "ok")
            return status;
    }
    const int64_t lastOwner = ReadByChemicalOrder(table) ? _lastChemicalPosition : _lastPosition;
    return cursor.ReadUpTo(lastOwner, what, [&](SqliteStmtContainer& row, const char* ownerId) {
        auto owner = owners.find(ownerId);
        if (owner == owners.end())
            return std::string("ok");
        Record record;
        const std::string status = record.ExtractFromDatabaseStatement(gDB.db, row);
        if (status != "ok")
            return PrintError(std::string(kCaller) + " failed in ExtractFromDatabaseStatement() of " + what + ": " +
                              status);
        return onRecord(owner->second, record);
    });
}

std::string ExportBatchReader::Start()
{
    std::string sql;
    std::vector<std::string> parameters;
    std::string status = BuildExportQuery(_options, _module, sql, parameters);
    if (status != "ok")
        return PrintError(status);
    if (sqlite3_prepare_v2(gDB.db, sql.c_str(), -1, &_main.stmt, nullptr) != SQLITE_OK)
        return PrintError(std::string(kCaller) + " unable to prepare statement '" + sql +
                          "': " + SqliteErrorText(gDB.db));
    if (BindTextParameters(_main.stmt, parameters) != SQLITE_OK)
        return PrintError(std::string(kCaller) + " unable to bind the values of '" + sql +
                          "': " + SqliteErrorText(gDB.db));
    _recordIdColumn = FindResultColumn(_main.stmt, "recordId");
    _facilityStateColumn = FindResultColumn(_main.stmt, kExportFacilityStateColumn);
    return ListSelectedInOrder();
}

std::string ExportBatchReader::ReadBatch(int batchNumber, ExportBatch& batch)
{
    PrintMessage("starting export records read for batch " + std::to_string(batchNumber), kPrintTimePrefix);
    // The open statement advances by stepping: a full batch or a cancel stops
    // the loop before the next row, which the next batch then reads.
    bool stoppedEarly = false;
    std::string failure;
    std::string status = "ok";
    if (!_rowsEnded && !GetApplicationServices().IsOperationCanceled())
        status = StepRows(_main.stmt, kCaller, [&](sqlite3_stmt* stmt) {
            const std::string id = ColumnText(stmt, _recordIdColumn);
            if (_selection && _selection->count(id) == 0)
                return true;
            std::unique_ptr<DatabaseRecord> record = NewModuleRecord(_module);
            const std::string extracted = record->ExtractFromDatabaseStatement(gDB.db, _main);
            if (extracted != "ok") {
                failure = PrintError(std::string(kCaller) +
                                     " failed in ExtractFromDatabaseStatement() of record: " + extracted);
                return false;
            }
            batch.byId[id] = record.get();
            batch.records.push_back(std::move(record));
            if (_facilityStateColumn >= 0)
                batch.facilityStates.push_back(Poco::toUpper(ColumnText(stmt, _facilityStateColumn)));
            ++_lastPosition;
            stoppedEarly = batch.records.size() >= _batchSize || GetApplicationServices().IsOperationCanceled();
            return !stoppedEarly;
        });
    if (!failure.empty())
        return failure;
    if (status != "ok")
        return status;
    if (!stoppedEarly)
        _rowsEnded = true;
    PrintMessage("finished export records read for batch " + std::to_string(batchNumber), kPrintTimePrefix);
    if (batch.records.empty())
        return "ok";

    if (_module == "contacts")
        return ReadContactPhones(batch);
    if (_module == "facilities")
        return ReadFacilityChildren(batchNumber, batch);
    return ReadChemicalChildren(batchNumber, batch.byId);
}

std::string ExportBatchReader::ReadContactPhones(ExportBatch& batch)
{
    return ReadChildRows<EpcraPhone>("Phones", "phone", batch.byId, [](DatabaseRecord* owner, EpcraPhone& phone) {
        static_cast<EpcraContact*>(owner)->phones.push_back(std::move(phone));
        return std::string("ok");
    });
}

std::string ExportBatchReader::ReadFacilityChildren(int batchNumber, ExportBatch& batch)
{
    std::map<DatabaseRecord*, std::vector<EpcraPhone>> phones;
    std::string status =
        ReadChildRows<EpcraPhone>("Phones", "phone", batch.byId, [&phones](DatabaseRecord* owner, EpcraPhone& phone) {
            phones[owner].push_back(std::move(phone));
            return std::string("ok");
        });
    if (status != "ok")
        return status;
    for (auto& [owner, ownPhones] : phones)
        static_cast<EpcraFacility*>(owner)->TakeEmergencyPhone(ownPhones);
    if (_options.fileType == "xml") {
        status = ReadChildRows<EpcraContactLink>(
            "ContactLinks", "contact IDs", batch.byId, [&batch](DatabaseRecord*, EpcraContactLink& link) {
                batch.contactLinks[link.facilityRecordId].emplace_back(link.linkId, link.contactRecordId);
                return std::string("ok");
            });
        if (status != "ok")
            return status;
    }
    status = ReadChildRows<EpcraStateFieldsFacilities>(
        "StateFieldsFacilities", "facility state fields", batch.byId,
        [](DatabaseRecord* owner, EpcraStateFieldsFacilities& fields) -> std::string {
            static_cast<EpcraFacility*>(owner)->stateFieldsFacilities = std::move(fields);
            return "ok";
        });
    if (status != "ok")
        return status;
    status = ReadChildRows<EpcraFacilityId>(
        "FacilityIds", "facility IDs", batch.byId, [](DatabaseRecord* owner, EpcraFacilityId& id) -> std::string {
            static_cast<EpcraFacility*>(owner)->facilityIds.push_back(std::move(id));
            return "ok";
        });
    if (status != "ok")
        return status;
    status = ReadChildRows<EpcraAttachment>(
        "Attachments", "attachments", batch.byId, [this](DatabaseRecord* owner, EpcraAttachment& attachment) {
            static_cast<EpcraFacility*>(owner)->attachments.push_back(attachment);
            if (_attachmentArchive)
                _attachmentArchive->AddAttachment(attachment, _dataFolder, _missingAttachmentFiles);
            return std::string("ok");
        });
    if (status != "ok")
        return status;
    status = ReadChildRows<EpcraChemical>(
        "Chemicals", "chemicals", batch.byId, [](DatabaseRecord* owner, EpcraChemical& chemical) -> std::string {
            static_cast<EpcraFacility*>(owner)->chemicals.push_back(std::move(chemical));
            return "ok";
        });
    if (status != "ok")
        return status;
    // The chemical order lists the rows of the Chemicals query one to one.
    _lastChemicalPosition = _children["Chemicals"].RowsRead();
    // The chemical lists are complete now, so pointers into them stay valid.
    ExportRecordsById chemicals;
    for (auto& record : batch.records)
        for (EpcraChemical& chemical : static_cast<EpcraFacility*>(record.get())->chemicals)
            chemicals[chemical.recordId] = &chemical;
    return ReadChemicalChildren(batchNumber, chemicals);
}

std::string ExportBatchReader::ReadChemicalChildren(int batchNumber, ExportRecordsById& chemicals)
{
    std::string status = ReadChildRows<EpcraStateFieldsChemicals>(
        "StateFieldsChemicals", "chemical state fields", chemicals,
        [](DatabaseRecord* owner, EpcraStateFieldsChemicals& fields) -> std::string {
            static_cast<EpcraChemical*>(owner)->stateFieldsChemicals = std::move(fields);
            return "ok";
        });
    if (status != "ok")
        return status;
    status = ReadChildRows<EpcraStorageLocation>(
        "StorageLocations", "storage locations", chemicals,
        [](DatabaseRecord* owner, EpcraStorageLocation& location) -> std::string {
            static_cast<EpcraChemical*>(owner)->storageLocations.push_back(std::move(location));
            return "ok";
        });
    if (status != "ok")
        return status;
    status = ReadChildRows<EpcraMixtureComponent>(
        "MixtureComponents", "mixture components", chemicals,
        [](DatabaseRecord* owner, EpcraMixtureComponent& component) -> std::string {
            static_cast<EpcraChemical*>(owner)->mixtureComponents.push_back(std::move(component));
            return "ok";
        });
    return status;
}
