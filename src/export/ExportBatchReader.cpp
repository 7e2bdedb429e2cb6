// ExportBatchReader.cpp
//
// The reading half of the export loop. The selection is tested on the
// recordId column before a row is extracted. The ids of the selected records
// are listed in export order in a temporary table as their batches are read;
// the contacts of the exported facilities are selected against that list
// once the last batch is read.
#include "export/ExportBatchReader.h"

#include <Poco/String.h>

#include "app/InvoraApplication.h"
#include "database/DatabaseManager.h"
#include "database/SqliteHelpers.h"
#include "database/SqliteRows.h"
#include "database/Transactions.h"
#include "export/ExportFiles.h"
#include "export/ExportQuery.h"
#include "records/EpcraChemical.h"
#include "records/EpcraContact.h"
#include "records/EpcraFacility.h"
#include "util/ApplicationServices.h"
#include "util/Log.h"

namespace {

const char kCaller[] = "ExportFile()";

const char* const kOrderTable = kExportOrderTable;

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

ExportBatchReader::ExportBatchReader(const ExportOptions& options, const ExportGroup& group, const std::string& module,
                                     const std::set<std::string>* selection, size_t batchSize)
    : _options(options), _group(group), _module(module), _selection(selection), _batchSize(batchSize),
      _children(options, module, gDB.db)
{}

ExportBatchReader::~ExportBatchReader()
{
    // A query stopped mid-rows would keep the list from being dropped.
    _main.Reset();
    if (_orderListed)
        gDB.DoDatabaseExec(std::string("DROP TABLE IF EXISTS ") + kOrderTable, "", gDB.db);
}

std::string ExportBatchReader::PrepareOrderList()
{
    sqlite3* db = gDB.db;
    Statement create;
    create.Hold(db, "CREATE TEMP TABLE IF NOT EXISTS ExportOrder (position INTEGER PRIMARY KEY, recordId TEXT)",
                kCaller);
    std::string status = create.Run();
    if (status != "ok")
        return status;
    _orderListed = true;
    status = Statement(db, std::string("DELETE FROM ") + kOrderTable, kCaller).Run();
    if (status != "ok")
        return status;
    return _listInOrder.Hold(db, std::string("INSERT INTO ") + kOrderTable + " (recordId) VALUES (?)", kCaller);
}

std::string ExportBatchReader::ListInOrder(const std::string& id)
{
    _listInOrder.BindText(1, id);
    return _listInOrder.Run();
}

std::string ExportBatchReader::Start()
{
    std::string sql;
    std::vector<std::string> parameters;
    std::string status = BuildExportQuery(_options, _group, _module, _selection, sql, parameters);
    if (status != "ok")
        return PrintError(status);
    // Every temporary table of the export is made before the main query
    // is prepared: one made while it is between steps would expire it, and
    // it would then abort where it opens a cursor again.
    status = _children.Prepare();
    if (status == "ok")
        status = PrepareOrderList();
    if (status != "ok")
        return status;
    _main.Hold(gDB.db, sql, kCaller);
    if (!_main.BindTexts(parameters))
        return _main.Status();
    _recordIdColumn = _main.Row().Index("recordId");
    _facilityStateColumn = _main.Row().Index(kExportFacilityStateColumn);
    _facilityNameColumn = _main.Row().Index(kExportFacilityNameColumn);
    return "ok";
}

std::string ExportBatchReader::ReadRecords(int batchNumber, ExportBatch& batch)
{
    PrintMessage("starting export records read for batch " + std::to_string(batchNumber), kPrintTimePrefix);
    // The open statement advances by stepping: a full batch or a cancel stops
    // the loop before the next row, which the next batch then reads.
    bool stoppedEarly = false;
    std::string failure;
    std::string status = "ok";
    // The batch's ids are listed under one savepoint rather than committed
    // one by one.
    if (!_rowsEnded && !GetApplicationServices().IsOperationCanceled()) {
        DatabaseSavepoint savepoint(gDB.db, "ExportOrder");
        if (savepoint.result != "ok")
            return PrintError(std::string(kCaller) + " could not list the selected records: " + savepoint.result);
        status = _main.EachRow([&](const StatementRow& row) {
            const std::string id = row.Text(_recordIdColumn);
            if (_selection && _selection->count(id) == 0)
                return true;
            std::unique_ptr<DatabaseRecord> record = NewModuleRecord(_module);
            const std::string extracted = record->ExtractFromDatabaseStatement(gDB.db, _main.Container());
            if (extracted != "ok") {
                failure = PrintError(std::string(kCaller) +
                                     " failed in ExtractFromDatabaseStatement() of record: " + extracted);
                return false;
            }
            const std::string listed = ListInOrder(id);
            if (listed != "ok") {
                failure = listed;
                return false;
            }
            batch.records.push_back(std::move(record));
            if (_facilityStateColumn >= 0)
                batch.chemicalFacilities.push_back(
                    {Poco::toUpper(row.Text(_facilityStateColumn)), row.Text(_facilityNameColumn)});
            stoppedEarly = batch.records.size() >= _batchSize || GetApplicationServices().IsOperationCanceled();
            return !stoppedEarly;
        });
        if (failure.empty() && status == "ok") {
            const std::string released = savepoint.Release();
            if (released != "ok")
                failure = PrintError(std::string(kCaller) + " could not list the selected records: " + released);
        }
    }
    if (!failure.empty())
        return failure;
    if (status != "ok")
        return status;
    if (!stoppedEarly)
        _rowsEnded = true;
    PrintMessage("finished export records read for batch " + std::to_string(batchNumber), kPrintTimePrefix);
    return "ok";
}

std::string ExportBatchReader::ReadBatch(int batchNumber, ExportBatch& batch)
{
    const std::string status = ReadRecords(batchNumber, batch);
    return status == "ok" ? _children.Fill(batch) : status;
}
