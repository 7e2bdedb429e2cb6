// DatabaseRecordHolder.h
//
// Reading one record of a module by its record identifier (optionally from
// an attached database, "import.facilities"), and the owning list that
// ReadManyFromDatabase fills.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "records/DatabaseRecord.h"
#include "records/ListedRecord.h"

class DatabaseRecordsHolder {
public:
    std::vector<std::unique_ptr<DatabaseRecord>> records;
};

class DatabaseRecordHolder {
public:
    DatabaseRecordHolder() = default;
    explicit DatabaseRecordHolder(const std::string& module);
    DatabaseRecordHolder(const std::string& module, const ListedRecord& listedRecord);
    DatabaseRecordHolder(const DatabaseRecordHolder&) = delete;
    DatabaseRecordHolder& operator=(const DatabaseRecordHolder&) = delete;

    // "import.facilities" sets databaseName "import" and module "facilities".
    void SetModule(const std::string& name);
    // The registry's prototype whose table name equals module ignoring case.
    static DatabaseRecord* GetModuleGenerator(const std::string& module);

    std::string AllocateRecord();
    std::string Read(sqlite3* db, bool readChildren);
    std::string Read(sqlite3* db, const std::string& module, ListedRecord& listedRecord, bool readChildren);
    void ClearRecord() { _record.reset(); }
    std::string GetAssociatedRecordsAsJson(sqlite3* db, GenericTreeElement& out);

    DatabaseRecord* GetRecord() const { return _record.get(); }
    // Hands the held record to the caller.
    std::unique_ptr<DatabaseRecord> ReleaseRecord() { return std::move(_record); }
    // Holds the record handed over (a search moving its record to another).
    void TakeRecord(std::unique_ptr<DatabaseRecord> record) { _record = std::move(record); }

    std::string databaseName;
    std::string module;
    ListedRecord listedRecord;

private:
    void SetKeysOfHeldRecord();

    std::unique_ptr<DatabaseRecord> _record;
};
