// ExportBatchReader.h
//
// Reads the records of an export in batches of kExportBatchSize. The main
// query stays open between batches and advances by stepping, so each row is
// read once however many batches there are, and the reader holds one batch
// at a time whatever the database's size. The batches' child records are
// read by an ExportChildReader: the reader's own, on the operation's
// connection, or others on connections of their own, filling batches at the
// same time.
#pragma once

#include <memory>
#include <set>
#include <string>

#include "database/Statement.h"
#include "export/ExportBatch.h"
#include "export/ExportChildReader.h"
#include "export/ExportOptions.h"

// The ids of the selected records in export order ("position", "recordId"),
// listed as the batches are read, complete once the last batch is read,
// and dropped with the reader.
constexpr char kExportOrderTable[] = "temp.ExportOrder";

class ExportBatchReader {
public:
    // The records of group (those of its value when the request is grouped).
    // selection null: every record of the module. batchSize: the most
    // records a batch holds.
    ExportBatchReader(const ExportOptions& options, const ExportGroup& group, const std::string& module,
                      const std::set<std::string>* selection, size_t batchSize = kExportBatchSize);
    // Drops the export's list of selected ids.
    ~ExportBatchReader();
    ExportBatchReader(const ExportBatchReader&) = delete;
    ExportBatchReader& operator=(const ExportBatchReader&) = delete;

    // Prepares the main query and the list of the selected ids; "ok" or the
    // message.
    std::string Start();
    // Fills the next batch's records without their child records (empty
    // when the rows are used up or the user canceled); "ok" or the message
    // that ends the export.
    std::string ReadRecords(int batchNumber, ExportBatch& batch);
    // ReadRecords, then their child records, on the operation's connection.
    std::string ReadBatch(int batchNumber, ExportBatch& batch);

private:
    // Creates the list of the selected ids in export order, which the
    // batches fill as their records are read.
    std::string PrepareOrderList();
    std::string ListInOrder(const std::string& id);

    const ExportOptions& _options;
    ExportGroup _group;
    std::string _module;
    const std::set<std::string>* _selection;
    size_t _batchSize;
    // Held across the batches: the main query advances by stepping.
    Statement _main;
    Statement _listInOrder;
    int _recordIdColumn = -1;
    int _facilityStateColumn = -1;  // a chemicals export's main query
    int _facilityNameColumn = -1;
    bool _rowsEnded = false;
    bool _orderListed = false;
    ExportChildReader _children;
};

// A new record of the export module's class; null for any other module.
std::unique_ptr<DatabaseRecord> NewModuleRecord(const std::string& module);
