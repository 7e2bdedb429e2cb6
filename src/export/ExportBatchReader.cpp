// ExportBatchReader.cpp
//
// The reading half of the export loop. The selection is tested on the
// recordId column before a row is extracted, child rows are matched to their
// parent through maps and read in rowid order (the order shows in the files),
// and phones come from the driver's one read of the Phones table.
#include "export/ExportBatchReader.h"

#include <utility>

#include "app/HttpServer.h"
#include "app/InvoraApplication.h"
#include "database/DatabaseManager.h"
#include "database/SqliteHelpers.h"
#include "database/SqliteRows.h"
#include "export/ExportArchive.h"
#include "export/ExportFiles.h"
#include "export/ExportQuery.h"
#include "records/EpcraChemical.h"
#include "records/EpcraContact.h"
#include "records/EpcraFacility.h"
#include "util/Log.h"

namespace {

const char kCaller[] = "ExportFile()";

std::string ColumnText(sqlite3_stmt* stmt, int column)
{
    const unsigned char* text = column >= 0 ? sqlite3_column_text(stmt, column) : nullptr;
    return text ? reinterpret_cast<const char*>(text) : "";
}

// Steps "SELECT rowid, * FROM <table> ORDER BY rowid" and hands every row
// whose parentRecordId is wanted, extracted into a Record, to onRecord.
template <class Record, class Wanted, class OnRecord>
std::string ReadChildTable(const std::string& table, const std::string& what, Wanted wanted, OnRecord onRecord)
{
    sqlite3* db = gDB.db;
    const std::string sql = "SELECT rowid, * FROM " + table + " ORDER BY rowid";
    CachedStatement statement(db, sql);
    if (!statement.Ok())
        return PrintError(std::string(kCaller) + " unable to prepare statement '" + sql + "': " + SqliteErrorText(db));
    const int parentColumn = FindResultColumn(statement.Statement(), "parentRecordId");
    return StepRows(statement.Statement(), kCaller, [&](sqlite3_stmt* stmt) -> std::string {
        if (IsOperationCanceled())
            return "canceled";
        const std::string parent = ColumnText(stmt, parentColumn);
        DatabaseRecord* owner = wanted(parent);
        if (!owner)
            return "ok";
        Record record;
        const std::string status = record.ExtractFromDatabaseStatement(db, statement.Container());
        if (status != "ok")
            return PrintError(std::string(kCaller) + " failed in ExtractFromDatabaseStatement() of " + what + ": " +
                              status);
        return onRecord(owner, record);
    });
}

std::string Finish(const std::string& status)
{
    return status == "canceled" ? "ok" : status;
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
                                     const std::set<std::string>* selection,
                                     const std::map<std::string, std::vector<EpcraPhone>>& phonesByParent,
                                     const std::string& dataFolder, const std::string& buildFolder,
                                     bool copyAttachments, int* missingAttachmentFiles, size_t batchSize)
    : _options(options), _module(module), _selection(selection), _phonesByParent(phonesByParent),
      _dataFolder(dataFolder), _buildFolder(buildFolder), _copyAttachments(copyAttachments),
      _missingAttachmentFiles(missingAttachmentFiles), _batchSize(batchSize)
{}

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
    return "ok";
}

std::string ExportBatchReader::ReadBatch(int batchNumber, ExportBatch& batch)
{
    PrintMessage("starting export records read for batch " + std::to_string(batchNumber), kPrintTimePrefix);
    // The open statement advances by stepping: a full batch or a cancel stops
    // the loop before the next row, which the next batch then reads.
    bool stoppedEarly = false;
    std::string failure;
    std::string status = "ok";
    if (!_rowsEnded && !IsOperationCanceled())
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
            stoppedEarly = batch.records.size() >= _batchSize || IsOperationCanceled();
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

    if (_module == "contacts") {
        for (auto& record : batch.records) {
            auto* contact = static_cast<EpcraContact*>(record.get());
            auto phones = _phonesByParent.find(contact->recordId);
            if (phones != _phonesByParent.end())
                contact->phones = phones->second;
        }
        return "ok";
    }
    if (_module == "facilities")
        return ReadFacilityChildren(batchNumber, batch);
    return ReadChemicalChildren(batchNumber, batch.byId);
}

std::string ExportBatchReader::ReadFacilityChildren(int batchNumber, ExportBatch& batch)
{
    auto facilityOf = [&batch](const std::string& id) -> DatabaseRecord* {
        auto it = batch.byId.find(id);
        return it == batch.byId.end() ? nullptr : it->second;
    };
    for (auto& record : batch.records) {
        auto* facility = static_cast<EpcraFacility*>(record.get());
        auto phones = _phonesByParent.find(facility->recordId);
        if (phones != _phonesByParent.end())
            facility->TakeEmergencyPhone(phones->second);
    }
    std::string status = ReadChildTable<EpcraStateFieldsFacilities>(
        "StateFieldsFacilities", "facility state fields", facilityOf,
        [](DatabaseRecord* owner, EpcraStateFieldsFacilities& fields) -> std::string {
            static_cast<EpcraFacility*>(owner)->stateFieldsFacilities = std::move(fields);
            return "ok";
        });
    if (status != "ok")
        return Finish(status);
    status = ReadChildTable<EpcraFacilityId>(
        "FacilityIds", "facility IDs", facilityOf, [](DatabaseRecord* owner, EpcraFacilityId& id) -> std::string {
            static_cast<EpcraFacility*>(owner)->facilityIds.push_back(std::move(id));
            return "ok";
        });
    if (status != "ok")
        return Finish(status);
    status = ReadChildTable<EpcraAttachment>(
        "Attachments", "attachments", facilityOf, [this](DatabaseRecord* owner, EpcraAttachment& attachment) {
            static_cast<EpcraFacility*>(owner)->attachments.push_back(attachment);
            if (!_copyAttachments)
                return std::string("ok");
            return CopyExportAttachment(attachment, _dataFolder, _buildFolder, _missingAttachmentFiles);
        });
    if (status != "ok")
        return Finish(status);
    status = ReadChildTable<EpcraChemical>(
        "Chemicals", "chemicals", facilityOf, [](DatabaseRecord* owner, EpcraChemical& chemical) -> std::string {
            static_cast<EpcraFacility*>(owner)->chemicals.push_back(std::move(chemical));
            return "ok";
        });
    if (status != "ok")
        return Finish(status);
    // The chemical lists are complete now, so pointers into them stay valid.
    std::map<std::string, DatabaseRecord*> chemicals;
    for (auto& record : batch.records)
        for (EpcraChemical& chemical : static_cast<EpcraFacility*>(record.get())->chemicals)
            chemicals[chemical.recordId] = &chemical;
    return ReadChemicalChildren(batchNumber, chemicals);
}

std::string ExportBatchReader::ReadChemicalChildren(int batchNumber, std::map<std::string, DatabaseRecord*>& chemicals)
{
    auto chemicalOf = [&chemicals](const std::string& id) -> DatabaseRecord* {
        auto it = chemicals.find(id);
        return it == chemicals.end() ? nullptr : it->second;
    };
    std::string status = ReadChildTable<EpcraStateFieldsChemicals>(
        "StateFieldsChemicals", "chemical state fields", chemicalOf,
        [](DatabaseRecord* owner, EpcraStateFieldsChemicals& fields) -> std::string {
            static_cast<EpcraChemical*>(owner)->stateFieldsChemicals = std::move(fields);
            return "ok";
        });
    if (status != "ok")
        return Finish(status);
    status = ReadChildTable<EpcraStorageLocation>(
        "StorageLocations", "storage locations", chemicalOf,
        [](DatabaseRecord* owner, EpcraStorageLocation& location) -> std::string {
            static_cast<EpcraChemical*>(owner)->storageLocations.push_back(std::move(location));
            return "ok";
        });
    if (status != "ok")
        return Finish(status);
    status = ReadChildTable<EpcraMixtureComponent>(
        "MixtureComponents", "mixture components", chemicalOf,
        [](DatabaseRecord* owner, EpcraMixtureComponent& component) -> std::string {
            static_cast<EpcraChemical*>(owner)->mixtureComponents.push_back(std::move(component));
            return "ok";
        });
    return Finish(status);
}
