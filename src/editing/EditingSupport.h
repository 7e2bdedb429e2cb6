// EditingSupport.h
//
// Small steps that the record-changing operations share: revalidating a
// record into its reply values, the value counts of a module's drop-down
// fields, whether a record exists, stamping the facilities of a contact, and
// writing a copy of a child row under a new owner.
#pragma once

#include <set>
#include <string>

#include "database/DatabaseManager.h"
#include "util/RecordIdentifiers.h"

class GenericTreeElement;

// Revalidates the record (with its children) and writes its problems and
// child order as the reply's "validationProblems" and "miniListRecordIdOrder".
std::string RevalidateRecordAsJson(const std::string& module, const std::string& recordId, GenericTreeElement& problems,
                                   GenericTreeElement& childOrder);
// "customFields": the value counts of the module's counted drop-down fields.
void GetModuleMenuValueCountsAsJson(const std::string& module, GenericTreeElement& out);
// Whether a row of the record class's table has that recordId; an unknown
// module is an error, never a table name.
std::string RecordExists(const std::string& module, const std::string& recordId, bool& exists);
// The identifiers of the set that have a row in the module's table, added
// to stored.
std::string ReadStoredRecordIds(const std::string& module, const std::set<std::string>& recordIds,
                                std::set<std::string>& stored);
// Stamps every facility linked to the contact; the result is only logged.
void SetLastModifiedOfFacilitiesAssociatedWithContact(const std::string& contactId, const std::string& date);
// The deletion archive's path in the data folder.
std::string DeletedDatabasePath();

// Makes `copy` a copy of a stored child row under a new owner: keys cleared,
// not stored yet, a fresh record id with the class's prefix, no import stamp,
// stamped today.
template <class Record>
void MakeCopyUnderNewOwner(Record& copy, const char* idPrefix, int year, const std::string& ownerId,
                           const std::string& today)
{
    copy.ClearKeys();
    copy.rowid = -1;
    copy.importDateTime.clear();
    copy.recordId = GenerateQuentaId(idPrefix, year);
    copy.parentRecordId = ownerId;
    copy.lastModified = today;
}

// Writes such a copy. Duplicating a facility and copying a chemical write
// their children so.
template <class Record>
std::string AddCopyUnderNewOwner(Record copy, const char* idPrefix, int year, const std::string& ownerId,
                                 const std::string& today)
{
    MakeCopyUnderNewOwner(copy, idPrefix, year, ownerId, today);
    return copy.AddToDatabase(gDB.db);
}
