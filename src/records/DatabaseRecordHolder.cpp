// DatabaseRecordHolder.cpp
//
// Reading one record of a module by its identifier, from the main database
// or an attached one, and listing the contacts linked to a facility or the
// facilities linked to a contact.
#include "records/DatabaseRecordHolder.h"

#include "database/DatabaseManager.h"
#include "util/GenericTreeElement.h"
#include "util/Log.h"
#include "util/TextHelpers.h"

DatabaseRecordHolder::DatabaseRecordHolder(const std::string& moduleName)
{
    SetModule(moduleName);
}

DatabaseRecordHolder::DatabaseRecordHolder(const std::string& moduleName, const ListedRecord& listed)
    : listedRecord(listed)
{
    SetModule(moduleName);
}

void DatabaseRecordHolder::SetModule(const std::string& name)
{
    // A name without a dot leaves databaseName as it was (empty for a new holder), so only module
    // changes.
    if (name.find('.') == std::string::npos) {
        module = name;
        return;
    }
    std::vector<std::string> pieces;
    StringSplit(name, pieces, ".");
    // Only the first two pieces are used: "import.facilities" gives databaseName "import" and
    // module "facilities", and anything after a second dot is ignored.
    databaseName = pieces[0];
    module = pieces.size() > 1 ? pieces[1] : "";
}

DatabaseRecord* DatabaseRecordHolder::GetModuleGenerator(const std::string& moduleName)
{
    // A linear scan of every registered prototype, comparing table names without regard to case,
    // so "Facilities" and "facilities" find the same prototype; the first match wins.
    for (DatabaseRecord* prototype : DatabaseRecord::AllModuleClasses())
        if (strcmpnocase(prototype->GetTableName().c_str(), moduleName.c_str()) == 0)
            return prototype;
    // An unknown module gives nullptr, which AllocateRecord turns into an error string.
    return nullptr;
}

void DatabaseRecordHolder::SetKeysOfHeldRecord()
{
    // Link rows are keyed by linkId and every other module by recordId; either way the key value
    // is listedRecord.recordId, so for contactLinks that field must hold a link identifier.
    _record->keyField1 = module == "contactLinks" ? "linkId" : "recordId";
    _record->keyValue1 = listedRecord.recordId;
    _record->databaseName = databaseName;
}

std::string DatabaseRecordHolder::AllocateRecord()
{
    // Clearing first means a failed allocation leaves the holder empty rather than still holding a
    // record of an earlier module.
    _record.reset();
    DatabaseRecord* prototype = GetModuleGenerator(module);
    if (!prototype)
        return PrintError("DatabaseRecordHolder::AllocateRecord() unable to generate a record for module " + module +
                          ", listedRecord = " + listedRecord.GetAsDebugString());
    _record.reset(prototype->Generate());
    // The fresh record gets its key column, key value and database name before Read uses it.
    SetKeysOfHeldRecord();
    return "ok";
}

std::string DatabaseRecordHolder::Read(sqlite3* db, bool readChildren)
{
    // An already held record is reused as the record that runs the query, so one set by TakeRecord
    // or an earlier call is not replaced.
    if (!_record) {
        std::string status = AllocateRecord();
        if (status != "ok")
            return "DatabaseRecordHolder::Read() for module " + module + " could not allocate record for " +
                listedRecord.recordId + ": " + status;
    }
    DatabaseRecordsHolder list;
    std::string status = _record->ReadManyFromDatabase(db, list);
    if (status != "ok")
        return status;
    // No rows (unknown id) and several rows (duplicate ids) both fail, and _record is left holding
    // the record that ran the query.
    if (list.records.size() != 1)
        return "DatabaseRecordHolder::Read() for module " + module + " expected 1 record for recordId " +
            listedRecord.recordId + " but got " + std::to_string(list.records.size());
    // The record read replaces the one that ran the query, which is destroyed here.
    _record = std::move(list.records.front());
    // The keys are set again because the record just read is a different object from the one that
    // carried them.
    SetKeysOfHeldRecord();
    if (!readChildren)
        return "ok";
    return _record->ReadChildRecords(db);
}

std::string DatabaseRecordHolder::Read(sqlite3* db, const std::string& moduleName, ListedRecord& listed,
                                       bool readChildren)
{
    // This bypasses SetModule, so a dotted name is kept whole and databaseName keeps its earlier
    // value; a record already held for another module is also kept and runs the query.
    module = moduleName;
    listedRecord = listed;
    return Read(db, readChildren);
}

std::string DatabaseRecordHolder::GetAssociatedRecordsAsJson(sqlite3* db, GenericTreeElement& out)
{
    // The held record is required because its recordId fills the query's one placeholder.
    if (!_record)
        return PrintError("DatabaseRecordHolder::GetAssociatedRecordsAsJson() called with a NULL _record");
    std::vector<std::string> columns;
    std::string from;
    if (module == "facilities") {
        columns = {"lastName",          "firstName",      "contactTypes",
                   "contacts.recordId", "contacts.rowid", "contactLinks.linkId"};
        from = " FROM contacts, contactLinks ON contactLinks.contactRecordId = contacts.recordId "
               "WHERE contactLinks.facilityRecordId = ?";
    } else if (module == "contacts") {
        columns = {"facilityName",        "streetAddressStreet", "streetAddressCity",  "streetAddressZipcode",
                   "facilities.recordId", "facilities.rowid",    "contactLinks.linkId"};
        from = " FROM facilities, contactLinks ON facilities.recordId = "
               "contactLinks.facilityRecordId WHERE contactLinks.contactRecordId = ?";
    } else {
        // Other modules have no linked records, so "ok" is returned and out is left untouched.
        return "ok";
    }
    const std::string list = StringJoin(columns, ", ", 0, static_cast<int>(columns.size()));
    // The same list is both the select list and the sort order, so contacts come out ordered by
    // lastName, then firstName, then contactTypes.
    const std::string sql = "SELECT " + list + from + " ORDER BY " + list;
    return gDB.ReadRecordsCustom(db, sql, columns, out, {_record->GetRecordId()});
}
