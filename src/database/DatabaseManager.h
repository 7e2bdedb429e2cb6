// DatabaseManager.h
//
// The access layer over the SQLite record database. Its one instance, gDB,
// holds the main connection ("data.db3") for the whole run; a null
// connection argument of its members stands for that connection.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <Poco/Path.h>
#include <sqlite3.h>

#include "database/ImportHistoryRecord.h"
#include "database/MenuFields.h"
#include "database/SqlValue.h"
#include "database/SqliteContainers.h"
#include "records/DatabaseRecord.h"

class GenericTreeElement;
class DatabaseSettingsRecord;
class DatabaseValidationProblemCounts;
class EpcraFacility;
class EpcraFacilityId;
class ListedRecord;
class TextFileObject;
struct SaveRecordEditsUpdateInfo;

class DatabaseManager {
public:
    enum IndexingOption : int {
        NoIndexes = 0,
        RecordIdIndexes = 1,
        DisplayIndexes = 2,
        ContactLinkIndexes = 3,
    };

    DatabaseManager() = default;
    ~DatabaseManager();
    DatabaseManager(const DatabaseManager&) = delete;
    DatabaseManager& operator=(const DatabaseManager&) = delete;

    // The given connection, or the main one when it is null.
    sqlite3* Connection(sqlite3* connection) const { return connection ? connection : db; }

    // ---- connections and statements ---------------------------------------
    // Opens (creating when missing) the file. A new file, or an existing one
    // that holds no table at all, gets the tables and the indexes the option
    // asks for; a main database without an ImportHistory table gets one,
    // rebuilt from the facilities' import stamps and the import logs. A
    // zero-length "data_deleted.db3" is replaced. With ContactLinkIndexes an
    // existing file is given the ContactLinks indexes it lacks.
    std::string OpenDatabase(Poco::Path& path, sqlite3** connection, IndexingOption option);
    // Closes through CloseConnection (the connection's statements and cache
    // go with it) and nulls the handle; "ok" or the close's message.
    std::string CloseDatabase(sqlite3** connection);
    bool TableExists(sqlite3* connection, const std::string& table);
    // Runs SQL text of one or more statements without bound values (a
    // statement with values is run by ExecuteBound, SqliteRows.h).
    std::string DoDatabaseExec(const std::string& sql, const std::string& description, sqlite3* connection);
    std::string GetTableLength(sqlite3* connection, const std::string& table, int* length);

    // ---- transactions and attached databases ------------------------------
    std::string BeginTransaction(const std::string& databaseName, sqlite3* connection, const std::string& name);
    std::string CommitTransaction(const std::string& databaseName, sqlite3* connection, const std::string& name);
    std::string RollbackTransaction(const std::string& databaseName, sqlite3* connection, const std::string& name);
    // Whether an outermost DatabaseTransactionObject holds a transaction open
    // on the connection (null = the main one).
    bool InTransaction(sqlite3* connection) const;
    // Attached databases on the main connection; the path is bound, the alias
    // must be a plain name.
    std::string AttachDatabase(const std::string& path, const std::string& alias);
    std::string DetachDatabase(const std::string& alias);

    // ---- schema ------------------------------------------------------------
    // One table per registered record class, in registry order, with the
    // indexes of the option; returns "ok" or the first failure (the remaining
    // statements still run).
    std::string CreateTables(sqlite3* connection, IndexingOption option);
    // Creates the ContactLinks indexes of ContactLinkIndexes that the file
    // lacks (a file made with fewer indexes), in one transaction; "ok" or
    // the first failure, with nothing created.
    std::string EnsureContactLinkIndexes(sqlite3* connection);
    // The record-id and parent-record-id indexes of every table that lacks
    // them, for a file created with NoIndexes and filled first: one sort per
    // index instead of an index insert per row. Joins the caller's
    // transaction if there is one.
    std::string CreateRecordIdIndexes(sqlite3* connection);

    // ---- import history (the connection is never replaced) ----------------
    std::string CreateImportHistoryTable(sqlite3* connection);
    std::string SaveImportHistoryRecord(sqlite3* connection, ImportHistoryRecord& record);
    std::string ReadImportHistoryRecords(sqlite3* connection, std::vector<ImportHistoryRecord>& records);

    // ---- reads -------------------------------------------------------------
    std::string ReadSettingsRecords(sqlite3* connection, const std::string& type, const std::string& id,
                                    std::vector<DatabaseSettingsRecord>& rows);
    // One page of a list: the identifiers of list[start .. start+count) are
    // bound into the "RECORD_ID_SET" of the query; one object per row with
    // "fieldValues", "validationErrors", "validationWarnings" and "selected".
    std::string ReadRecordsForListView(sqlite3* connection, std::string& sql, const std::vector<ListedRecord>& list,
                                       const std::string& module, std::vector<std::string>& columns, int start,
                                       int count, GenericTreeElement& rows);
    // Appends one array of texts per row to `out`, one per column; values
    // that come from outside are passed as `parameters` and bound to the
    // statement's "?" placeholders in order.
    std::string ReadRecordsCustom(sqlite3* connection, const std::string& sql, std::vector<std::string>& columns,
                                  GenericTreeElement& out, const std::vector<std::string>& parameters = {});
    // The distinct texts of one column of a registered table (NULL reads as
    // the empty text), optionally filtered by `where` ("WHERE ...", its
    // values as "?" bound from `parameters`); the set is added to.
    std::string ReadTextFieldToStringSet(sqlite3* connection, const std::string& table, const std::string& field,
                                         std::set<std::string>& values, const std::string* where, int emptyNumber,
                                         const std::vector<std::string>& parameters = {});

    // ---- menu fields and value counts --------------------------------------
    static void AddModuleMenuFields(const std::string& module, std::vector<QualifiedField>& fields);
    static bool IsCountedMenuField(const std::string& module, const std::string& field, const std::string& state);
    // Gives the connection the SQL aggregate CountMenuValues(counter, value)
    // that the counts of plain values are read through. Done once when the
    // connection opens: defining a function again expires every prepared
    // statement of the connection. "ok" or the message.
    static std::string RegisterMenuCountFunction(sqlite3* connection);
    std::string ReadMenuValueCountsForField(sqlite3* connection, const QualifiedField& field, MenuValueCounts& counts);
    std::string ReadMenuValueCountsForFields(sqlite3* connection, std::vector<QualifiedField>& fields,
                                             std::vector<MenuValueCounts>& out);
    // The fields at `group` (of one table; all of them read for their states
    // or all read whole) counted from one pass over the table into
    // counts[group[i]].
    std::string ReadMenuValueCountsInOnePass(sqlite3* connection, const std::vector<QualifiedField>& fields,
                                             const std::vector<size_t>& group, std::vector<MenuValueCounts>& counts);

    // ---- deleting into the archive ("deleted" must be attached) -----------
    // Marks the rows (importDateTime + " deleted " + dateTime), copies them to
    // the archive and deletes them. The condition's "?" take `parameters`.
    // Settings rows are only deleted.
    std::string DeleteRecordsCondition(sqlite3* connection, const std::string& table, const std::string& condition,
                                       const std::string& dateTime, const std::vector<std::string>& parameters = {});
    std::string DeleteRecords(sqlite3* connection, const std::string& table, const std::string& field,
                              const std::string& value, const std::string& field2, const std::string& value2,
                              const std::string& dateTime);
    std::string DeleteRecords(sqlite3* connection, const std::string& table, const std::string& field,
                              const std::set<std::string>& values, const std::string& dateTime);

    // ---- associated records and modification stamps -----------------------
    std::string GetAssociatedRecordIds(sqlite3* connection, const std::set<std::string>& linkIds,
                                       std::set<std::string>& facilityIds, std::set<std::string>& contactIds);
    std::string AssociatedRecordsWereModified(sqlite3* connection, const std::set<std::string>& facilityIds,
                                              const std::set<std::string>& contactIds);
    std::string SetLastModifiedDate(const std::string& table, const std::set<std::string>& recordIds,
                                    const std::string& date);
    std::string GetIdForTheOneFacilityInDatabase(sqlite3* connection);
    bool EpcrFacilityIdExistsInOtherRecord(sqlite3* connection, const std::string& state, EpcraFacilityId& facilityId);
    // The states of the facilities behind the listed records of the module
    // ("EE" for a facility without one); the caller passes the application's
    // current list of that module.
    std::string GetStatesForModuleRecords(sqlite3* connection, const std::string& module,
                                          const std::vector<ListedRecord>& list, bool onlySelected,
                                          std::set<std::string>& states);

    // Sets "databaseNeedsRevalidation" in the application's settings and
    // saves them, for changes too large to revalidate record by record.
    void MarkDatabaseNeedsRevalidation();

    // ---- validation (defined with the validation code) --------------------
    std::string RevalidateModuleRecord(sqlite3* connection, const std::string& module, const std::string& recordId,
                                       std::vector<DatabaseRecord::ValidationProblem>& problems,
                                       ChildRecordOrder& childOrder, bool withChildRecords);
    std::string RevalidateFacilitiesForChangedStateIdValue(sqlite3* connection,
                                                           const std::set<std::string>& stateIdValues);
    std::string EvaluateFacilityDeepValidity(sqlite3* connection, const std::string& facilityRecordId,
                                             bool chemicalsToo);
    // The same for a facility already read with its children.
    std::string EvaluateFacilityDeepValidity(sqlite3* connection, EpcraFacility& facility, bool chemicalsToo);
    // Validates each chemical of the facility as read (with its children) and
    // stores the flags that changed; "ok" or the first failure.
    std::string UpdateValidationFlagsOfChemicals(sqlite3* connection, EpcraFacility& facility,
                                                 const std::string& state);
    // Validates the facility as read, with its children and sorting, and
    // stores its flags when they changed (problems as for
    // UpdateValidationFlags); chemicalFlags receives the combined flags each
    // chemical's own rules gave in that run, by position.
    std::string UpdateValidationFlagsOfFacility(sqlite3* connection, EpcraFacility& facility,
                                                const std::string& state,
                                                std::vector<DatabaseRecord::ValidationProblem>& problems,
                                                ChildRecordOrder& childOrder,
                                                std::vector<DatabaseRecord::ValidationFlags>& chemicalFlags);
    // Stores those flags in the facility's chemical rows where they changed.
    std::string StoreValidationFlagsOfChemicals(sqlite3* connection, EpcraFacility& facility,
                                                const std::vector<DatabaseRecord::ValidationFlags>& chemicalFlags);
    std::string RevalidateDatabase(sqlite3* connection, const std::string& folder, bool writeSummary,
                                   DatabaseValidationProblemCounts* counts);
    std::string MarkInvalidRecords(sqlite3* connection, const std::string& table, const std::set<std::string>& errorIds,
                                   const std::set<std::string>& warningIds, bool writeSummary, TextFileObject& summary);
    // Writes every problem of the chosen facilities ("all", "selected" or
    // the found set) into "validation_issues_details.txt" of the data folder.
    std::string ValidateDatabaseDetailedDiagnostic(sqlite3* connection, const std::string& selection);

    // ---- record edits (defined with the editing code) --------------------
    // Saves the typed values of one record or child row ("edits": the
    // request's object with "selectedRecord" and the fields) in one
    // transaction: corrected, written, stamped, revalidated. A refused value
    // is "ok" with updateInfo.errorMessage set and nothing written.
    std::string SaveRecordEdits(sqlite3* connection, const std::string& module, const std::string& state,
                                GenericTreeElement& edits, std::vector<DatabaseRecord::ValidationProblem>& problems,
                                ChildRecordOrder& childOrder, std::vector<MenuValueCounts>& valueCounts,
                                std::string& lastModified, SaveRecordEditsUpdateInfo& updateInfo);
    // The key column and value of the row an edit of the module's table writes.
    static void GetEditRecordIds(const std::string& module, const std::string& table, const std::string& selectedId,
                                 const std::string& subId, std::string& keyColumn, std::string& keyValue);
    // The value stored now, as text; empty for none, NULL, or a failed read
    // (logged). Table and columns must be ours; the key value is bound.
    std::string ReadSingleFieldValue(const std::string& table, const std::string& field, const std::string& keyColumn,
                                     const std::string& keyValue);
    // The one-record form of SetLastModifiedDate (a set of one would make
    // brace-initialised calls of the set form ambiguous).
    std::string SetLastModifiedDateOfRecord(const std::string& table, const std::string& recordId,
                                            const std::string& date);
    std::string SetLastModifiedOfFaciltiesAssociatedWithContact(sqlite3* connection, const std::string& contactId,
                                                                const std::string& date);
    // Gives one field of every listed record one value (func "append": after
    // a blank line), in one transaction with the stamps and the flags.
    std::string SetFieldValueForRecords(sqlite3* connection, const std::string& module, const std::string& field,
                                        const std::set<std::string>& recordIds, const std::string& func,
                                        const std::string& value, std::string& correctedValue);
    std::string SetTextFieldValue(sqlite3* connection, const std::string& table, const std::string& field,
                                  const std::string& value, const std::set<std::string>& recordIds);

    sqlite3* db = nullptr;
    // Connections on which an outermost transaction guard is active.
    std::set<sqlite3*> connectionsInTransaction;
    std::set<std::string> attachedDatabases;
};

extern DatabaseManager gDB;
