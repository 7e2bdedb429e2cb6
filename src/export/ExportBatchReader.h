// ExportBatchReader.h
//
// Reads the records of an export in batches of at most 10,000 with all their
// child records. The main query stays open between batches and advances by
// stepping, so each row is read once however many batches there are.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "database/SqliteContainers.h"
#include "records/DatabaseRecord.h"
#include "records/EpcraPhone.h"

class ExportOptions;

constexpr size_t kExportBatchSize = 10000;

struct ExportBatch {
    std::vector<std::unique_ptr<DatabaseRecord>> records;  // in export order
    std::map<std::string, DatabaseRecord*> byId;
};

class ExportBatchReader {
public:
    // selection null: every record of the module. phonesByParent holds every
    // phone of the database by owner (read once per export by the driver).
    // batchSize: the most records a batch holds.
    ExportBatchReader(const ExportOptions& options, const std::string& module, const std::set<std::string>* selection,
                      const std::map<std::string, std::vector<EpcraPhone>>& phonesByParent,
                      const std::string& dataFolder, const std::string& buildFolder, bool copyAttachments,
                      int* missingAttachmentFiles, size_t batchSize = kExportBatchSize);
    ExportBatchReader(const ExportBatchReader&) = delete;
    ExportBatchReader& operator=(const ExportBatchReader&) = delete;

    // Prepares the main query; "ok" or the message.
    std::string Start();
    // Fills the next batch (empty when the rows are used up or the user
    // canceled); "ok" or the message that ends the export.
    std::string ReadBatch(int batchNumber, ExportBatch& batch);

private:
    std::string ReadFacilityChildren(int batchNumber, ExportBatch& batch);
    std::string ReadChemicalChildren(int batchNumber, std::map<std::string, DatabaseRecord*>& chemicals);

    const ExportOptions& _options;
    std::string _module;
    const std::set<std::string>* _selection;
    const std::map<std::string, std::vector<EpcraPhone>>& _phonesByParent;
    std::string _dataFolder;
    std::string _buildFolder;
    bool _copyAttachments;
    int* _missingAttachmentFiles;
    size_t _batchSize;
    SqliteStmtContainer _main;
    int _recordIdColumn = -1;
    bool _rowsEnded = false;
};

// A new record of the export module's class; null for any other module.
std::unique_ptr<DatabaseRecord> NewModuleRecord(const std::string& module);
// The index of the first result column of that name, or -1.
int FindResultColumn(sqlite3_stmt* stmt, const char* name);
