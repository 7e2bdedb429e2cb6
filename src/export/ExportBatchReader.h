// ExportBatchReader.h
//
// Reads the records of an export in batches of 150 with all their
// child records, phones and (for the submission file) contact links. The
// main query and one query per child table stay open between batches and
// advance by stepping, so each row is read once however many batches there
// are, and the reader holds one batch at a time whatever the database's size.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "database/SqliteContainers.h"
#include "export/ExportChildCursor.h"
#include "records/DatabaseRecord.h"
#include "records/EpcraFacility.h"

class ExportArchive;
class ExportOptions;

// Two batches are held at once, one read while the other is written; the
// child queries step on across batches, so smaller ones cost no extra reads.
constexpr size_t kExportBatchSize = 150;

// The ids of the selected records in export order ("position", "recordId"),
// listed by ExportBatchReader::Start and dropped with the reader.
constexpr char kExportOrderTable[] = "temp.ExportOrder";

// Records by id; found by a child row's owner id without copying it.
using ExportRecordsById = std::map<std::string, DatabaseRecord*, std::less<>>;

struct ExportBatch {
    std::vector<std::unique_ptr<DatabaseRecord>> records;  // in export order
    ExportRecordsById byId;
    // A chemicals export: the state of each record's facility (upper case),
    // by position, read with the record: the writer's thread may not use the
    // database.
    std::vector<std::string> facilityStates;
    // A submission file: the contact links of the batch's facilities.
    ContactLinksByFacility contactLinks;
};

class ExportBatchReader {
public:
    // selection null: every record of the module. Each facility's
    // attachments go to attachmentArchive when it is not null. batchSize: the
    // most records a batch holds.
    ExportBatchReader(const ExportOptions& options, const std::string& module, const std::set<std::string>* selection,
                      const std::string& dataFolder, ExportArchive* attachmentArchive, int* missingAttachmentFiles,
                      size_t batchSize = kExportBatchSize);
    // Drops the export's list of selected ids.
    ~ExportBatchReader();
    ExportBatchReader(const ExportBatchReader&) = delete;
    ExportBatchReader& operator=(const ExportBatchReader&) = delete;

    // Prepares the main query and lists the selected ids in its order; "ok"
    // or the message.
    std::string Start();
    // Fills the next batch (empty when the rows are used up or the user
    // canceled); "ok" or the message that ends the export.
    std::string ReadBatch(int batchNumber, ExportBatch& batch);

private:
    bool ReadByChemicalOrder(const std::string& table) const;
    std::string ChildQuery(const std::string& table) const;
    std::string ListSelectedInOrder();
    std::string ReadContactPhones(ExportBatch& batch);
    std::string ReadFacilityChildren(int batchNumber, ExportBatch& batch);
    std::string ReadChemicalChildren(int batchNumber, ExportRecordsById& chemicals);
    // Hands the table's rows up to the batch's last record, each extracted
    // into a Record, with the owner its owner column names, to onRecord.
    template <class Record, class OnRecord>
    std::string ReadChildRows(const std::string& table, const std::string& what, const ExportRecordsById& owners,
                              OnRecord onRecord);

    const ExportOptions& _options;
    std::string _module;
    const std::set<std::string>* _selection;
    std::string _dataFolder;
    ExportArchive* _attachmentArchive;  // null: attachments are not exported
    int* _missingAttachmentFiles;
    size_t _batchSize;
    SqliteStmtContainer _main;
    int _recordIdColumn = -1;
    int _facilityStateColumn = -1;  // a chemicals export's main query
    bool _rowsEnded = false;
    bool _orderListed = false;
    int64_t _lastPosition = 0;          // export-order position of the last record read
    int64_t _lastChemicalPosition = 0;  // the same in the chemical order
    std::map<std::string, ExportChildCursor> _children;
};

// A new record of the export module's class; null for any other module.
std::unique_ptr<DatabaseRecord> NewModuleRecord(const std::string& module);
// The index of the first result column of that name, or -1.
int FindResultColumn(sqlite3_stmt* stmt, const char* name);
