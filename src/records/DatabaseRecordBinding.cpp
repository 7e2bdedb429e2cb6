// DatabaseRecordBinding.cpp
//
// Reading records from their tables and writing them back. Key values are
// bound as parameters (a record id holding a quote is data, not SQL), table
// and key column names come only from the record classes, and every
// statement is prepared once per connection through the statement cache.
#include <algorithm>
#include <stdexcept>
#include <unordered_map>

#include "database/Cache.h"
#include "database/DatabaseManager.h"
#include "database/SqliteHelpers.h"
#include "database/SqliteRows.h"
#include "records/DatabaseRecord.h"
#include "records/DatabaseRecordHolder.h"
#include "util/Escaping.h"
#include "util/Log.h"
#include "validation/DatabaseValidatedRecord.h"

namespace {

// A bind that SQLite refused, or a column read past the row's end.
struct ColumnFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Key columns are names of the record's own table, never outside text.
bool IsColumnOfRecord(const DatabaseRecord& record, const std::string& column)
{
    // rowid and importDateTime are not entries of GetFieldNames, whose list starts after
    // importDateTime. They are still real columns of every table, so they are accepted by name.
    if (column == "rowid" || column == "importDateTime")
        return true;
    // An entry matches only if it begins with the column name followed directly by a space, so
    // "chem" does not match "chemName TEXT", and case must agree. An empty column never matches,
    // so an empty keyField1 makes KeyCondition return "".
    for (const std::string& entry : record.GetFieldNames())
        if (entry.size() > column.size() && entry.compare(0, column.size(), column) == 0 && entry[column.size()] == ' ')
            return true;
    return false;
}

bool HasSecondKey(const DatabaseRecord& record)
{
    // The second key counts only when both its field and its value are set. KeyCondition and
    // BindKeys both rely on this test, which keeps the placeholders and the bound values in step.
    return !record.keyField2.empty() && !record.keyValue2.empty();
}

// " WHERE k1 = ?" and, with a second key, " AND ( k2 = ? )"; empty when a key
// column is not one of the table's.
std::string KeyCondition(const DatabaseRecord& record, const char* where, const char* conjunction)
{
    // An empty result tells the callers to fail before any SQL is prepared.
    if (!IsColumnOfRecord(record, record.keyField1))
        return "";
    std::string condition = std::string(where) + record.keyField1 + " = ?";
    if (HasSecondKey(record)) {
        if (!IsColumnOfRecord(record, record.keyField2))
            return "";
        // Keys recordId and parentRecordId with " WHERE " and " AND ( " give " WHERE recordId = ?
        // AND ( parentRecordId = ? )"; the closing parenthesis is added together with the second
        // key.
        condition += std::string(conjunction) + record.keyField2 + " = ? )";
    }
    return condition;
}

void BindKeys(const DatabaseRecord& record, Statement& statement, int firstParameter)
{
    // firstParameter is 1 for the reads and the probe. For an update it is the first parameter
    // after the set values, because the key placeholders come last there.
    statement.BindText(firstParameter, record.keyValue1);
    if (HasSecondKey(record))
        statement.BindText(firstParameter + 1, record.keyValue2);
}

std::string CommonTail(const DatabaseRecord& record, sqlite3* connection)
{
    // A message tail that names the table, both key fields and the connection's last SQLite error.
    return record.GetTableName() + ", keyField1 = " + record.keyField1 + ", keyField2 = " + record.keyField2 + ", " +
        SqliteErrorText(connection);
}

// "insert into T values ( ?, ?, ... )", built once per table.
const std::string& InsertSql(const DatabaseRecord& record)
{
    // The built SQL is kept per table name for the life of the process and is never rebuilt, so a
    // class's column list must not change while the program runs.
    static std::unordered_map<std::string, std::string> statements;
    const std::string table = record.GetTableName();
    std::string& sql = statements[table];
    if (sql.empty()) {
        // One placeholder for importDateTime and one for each GetFieldNames entry. With no column
        // list, the statement needs exactly as many values as the table has columns.
        sql = "insert into " + table + " values ( ?";
        for (size_t i = 0; i < record.GetFieldNames().size(); ++i)
            sql += ", ?";
        sql += " )";
    }
    return sql;
}

std::string UpdateSql(const DatabaseRecord& record, const std::string& condition)
{
    // The set clauses follow GetFieldNames order, which is the order BindRow binds in; the
    // condition's key placeholders come after them.
    std::string sql = "update " + record.GetTableName() + " set importDateTime = ?";
    for (const std::string& entry : record.GetFieldNames())
        sql += ", " + DatabaseRecord::ColumnNameOfField(entry) + " = ?";
    return sql + condition;
}

}  // namespace

// ---- column functions -----------------------------------------------------

// The value of the column at `column`, read once through the row's own value
// rather than with one column read (and one turn of the connection's mutex)
// per question. That value is unprotected: it is read only while
// ExtractFromDatabaseStatement holds the connection.
static sqlite3_value* ColumnValue(sqlite3_stmt* stmt, int column)
{
    const StatementRow row(stmt);
    // A null statement, or an index outside the row, throws. ExtractFromDatabaseStatement catches
    // this and reports the record as unreadable rather than reading past the row.
    if (!stmt || column < 0 || column >= row.Count())
        throw ColumnFailure("column " + std::to_string(column) + " is past the row's end");
    return row.Value(column);
}

std::string_view DatabaseRecord::ExtractStringColumn(sqlite3_stmt* stmt)
{
    // columnIndex advances on the NULL path too, so the columns after this one stay aligned.
    sqlite3_value* value = ColumnValue(stmt, columnIndex++);
    if (sqlite3_value_type(value) == SQLITE_NULL)
        return "?";
    const unsigned char* text = sqlite3_value_text(value);
    return std::string_view(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_value_bytes(value)));
}

std::string_view DatabaseRecord::ExtractStringColumnNullAsEmpty(sqlite3_stmt* stmt)
{
    sqlite3_value* value = ColumnValue(stmt, columnIndex++);
    // sqlite3_value_text returns a null pointer for a NULL value, and that becomes the empty view
    // here.
    const unsigned char* text = sqlite3_value_text(value);
    if (!text)
        return std::string_view();
    return std::string_view(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_value_bytes(value)));
}

int DatabaseRecord::ExtractIntegerColumn(sqlite3_stmt* stmt, int emptyValue)
{
    return IntegerAsRead(ColumnValue(stmt, columnIndex++), emptyValue);
}

int DatabaseRecord::IntegerAsRead(sqlite3_value* column, int emptyValue)
{
    if (sqlite3_value_type(column) == SQLITE_NULL)
        return emptyValue;
    const long long value = sqlite3_value_int64(column);
    // With emptyValue BOOLEAN_NO_VALUE (-1): a stored 1 reads as 1, a stored -1 reads as -1, and a
    // stored -5 is logged and reads as -1.
    if (value >= 0 || value == emptyValue)
        return static_cast<int>(value);
    PrintError(">>>>>>>>>>>>>>>>>> bad integer read " + std::to_string(value) + " vs. " + std::to_string(emptyValue) +
               " BOOLEAN_NO_VALUE = " + std::to_string(BOOLEAN_NO_VALUE) +
               " EMPTY_NUMERIC_VALUE = " + std::to_string(EMPTY_NUMERIC_VALUE));
    return emptyValue;
}

double DatabaseRecord::ExtractDoubleColumn(sqlite3_stmt* stmt)
{
    sqlite3_value* value = ColumnValue(stmt, columnIndex++);
    // The NULL that BindDoubleValue stores for EMPTY_NUMERIC_VALUE reads back as that same value.
    if (sqlite3_value_type(value) == SQLITE_NULL)
        return EMPTY_NUMERIC_VALUE;
    return sqlite3_value_double(value);
}

static void CheckBind(int result)
{
    // Throwing lets the catch in BindRow turn any refused bind into a single error status.
    if (result != SQLITE_OK)
        throw ColumnFailure("bind refused: " + std::string(sqlite3_errstr(result)));
}

void DatabaseRecord::BindTextValue(SqliteStmtContainer& stmt, const std::string& value)
{
    // SQLITE_STATIC tells SQLite not to copy the text, so this overload is for values that outlive
    // the step, such as the record's own members.
    CheckBind(sqlite3_bind_text(stmt.stmt, columnIndex++, value.data(), static_cast<int>(value.size()), SQLITE_STATIC));
}

void DatabaseRecord::BindTextValue(SqliteStmtContainer& stmt, std::string&& value)
{
    // SQLITE_TRANSIENT makes SQLite copy the text before returning, so the temporary may end along
    // with the call.
    CheckBind(
        sqlite3_bind_text(stmt.stmt, columnIndex++, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT));
}

void DatabaseRecord::BindIntegerValue(SqliteStmtContainer& stmt, int value, int emptyValue)
{
    // The parameter is taken once, before the branches, so every path advances columnIndex by
    // exactly one.
    const int parameter = columnIndex++;
    if (value == emptyValue) {
        CheckBind(sqlite3_bind_null(stmt.stmt, parameter));
        return;
    }
    // A negative value other than emptyValue is logged and stored as NULL, so it reads back as
    // emptyValue.
    if (value < 0) {
        PrintError(">>>>>>>>>>>>>>>>>> bad integer save " + std::to_string(value) + " vs. " +
                   std::to_string(emptyValue) + " BOOLEAN_NO_VALUE = " + std::to_string(BOOLEAN_NO_VALUE) +
                   " EMPTY_NUMERIC_VALUE = " + std::to_string(EMPTY_NUMERIC_VALUE));
        CheckBind(sqlite3_bind_null(stmt.stmt, parameter));
        return;
    }
    CheckBind(sqlite3_bind_int64(stmt.stmt, parameter, value));
}

void DatabaseRecord::BindDoubleValue(SqliteStmtContainer& stmt, double value)
{
    const int parameter = columnIndex++;
    // The comparison is exact: only the sentinel itself is stored as NULL.
    if (value == EMPTY_NUMERIC_VALUE)
        CheckBind(sqlite3_bind_null(stmt.stmt, parameter));
    else
        CheckBind(sqlite3_bind_double(stmt.stmt, parameter, value));
}

// ---- reads ----------------------------------------------------------------

std::string DatabaseRecord::ReadFromDatabase(sqlite3* db, bool extract)
{
    // A null db selects gDB's main connection.
    sqlite3* c = gDB.Connection(db);
    const std::string condition = KeyCondition(*this, " WHERE ", " AND ( ");
    if (condition.empty())
        return PrintError("DatabaseRecord::ReadFromDatabase() unable to prepare statement for " + GetTableName() +
                          ", keyField1 = " + keyField1 + ", keyField2 = " + keyField2 +
                          ", the key is not a column of the table");
    // rowid is selected first, so the table's own columns start at index 1, which is the layout
    // ExtractFromDatabaseStatement reads.
    Statement select(c, "SELECT rowid, * FROM " + GetTableName() + condition, "DatabaseRecord::ReadFromDatabase()");
    BindKeys(*this, select, 1);
    if (!select.Succeeded())
        return select.Status();
    // No row is a failure as much as a failed step: the record was asked for by its key.
    bool found = false;
    auto failed = [&]() {
        return PrintError("DatabaseRecord::ReadFromDatabase() SELECT statement failed for " + CommonTail(*this, c));
    };
    std::string status = StepRowsReporting(
        select.Handle(),
        [&](const StatementRow&) {
            // Only the fact that a row exists is recorded; the callback returns false on the first
            // row.
            found = true;
            return false;
        },
        failed);
    if (status != "ok")
        return status;
    // A missing row is reported with the same message as a failed step.
    if (!found)
        return failed();
    // With extract false, the call only confirms that the row exists; rowid and the members are
    // left unchanged.
    if (extract && ExtractFromDatabaseStatement(c, select.Container()) != "ok")
        return PrintError("DatabaseRecord::ReadFromDatabase() failed in ExtractFromDatabaseStatement() for " +
                          CommonTail(*this, c));
    return "ok";
}

namespace {

// The rows of the record's table, in its database, that the condition (our
// own text, with the values bound by `bind`) selects, each made by Generate().
template <class Bind>
std::string ReadManySelected(DatabaseRecord& prototype, sqlite3* db, const std::string& condition, Bind&& bind,
                             std::vector<std::unique_ptr<DatabaseRecord>>& out)
{
    sqlite3* c = gDB.Connection(db);
    const std::string& databaseName = prototype.databaseName;
    // A database name qualifies the table as "name.table", and an empty name leaves it
    // unqualified. The callers accept only a plain identifier here, because it becomes part of the
    // SQL text.
    const std::string table =
        databaseName.empty() ? prototype.GetTableName() : databaseName + "." + prototype.GetTableName();
    Statement select(c, "SELECT rowid, * FROM " + table + condition, "DatabaseRecord::ReadManyFromDatabase()");
    bind(select);
    if (!select.Succeeded())
        return select.Status();
    auto readRow = [&](const StatementRow&) -> std::string {
        // Generate returns a new record owned by the caller, and the unique_ptr takes over that
        // ownership. A null result fails the read.
        std::unique_ptr<DatabaseRecord> record(prototype.Generate());
        if (!record)
            return PrintError("DatabaseRecord::ReadManyFromDatabase() cannot make records for " +
                              CommonTail(prototype, c));
        // Each record keeps the name of the database it was read from.
        record->databaseName = databaseName;
        if (record->ExtractFromDatabaseStatement(c, select.Container()) != "ok")
            return PrintError("DatabaseRecord::ReadManyFromDatabase() failed in ExtractFromDatabaseStatement() "
                              "for " +
                              CommonTail(prototype, c));
        // If a later row fails, out keeps the records already added; they are not removed.
        out.push_back(std::move(record));
        return "ok";
    };
    return StepRowsReporting(select.Handle(), readRow, [&]() {
        return PrintError("DatabaseRecord::ReadManyFromDatabase() unable to step statement for " +
                          CommonTail(prototype, c));
    });
}

}  // namespace

std::string DatabaseRecord::ReadManyFromDatabase(sqlite3* db, DatabaseRecordsHolder& out)
{
    // Reads into the holder's records vector, appending to it just as the vector form does.
    return ReadManyFromDatabase(db, out.records);
}

std::string DatabaseRecord::ReadManyFromDatabase(sqlite3* db, std::vector<std::unique_ptr<DatabaseRecord>>& out)
{
    const std::string condition = KeyCondition(*this, " WHERE ", " AND ( ");
    // Unlike ReadManyOfParents, this read needs a key: without a valid keyField1 the condition is
    // empty and nothing is read.
    if (condition.empty() || (!databaseName.empty() && !IsPlainIdentifier(databaseName)))
        return PrintError("DatabaseRecord::ReadManyFromDatabase() unable to prepare statement for " + GetTableName() +
                          ", keyField1 = " + keyField1 + ", keyField2 = " + keyField2 +
                          ", the key or database name is not valid");
    return ReadManySelected(*this, db, condition, [&](Statement& select) { BindKeys(*this, select, 1); }, out);
}

std::string DatabaseRecord::ReadManyOfParents(sqlite3* db, const std::vector<std::string>& parentIds,
                                              std::vector<std::unique_ptr<DatabaseRecord>>& out)
{
    if (!databaseName.empty() && !IsPlainIdentifier(databaseName))
        return PrintError("DatabaseRecord::ReadManyOfParents() unable to prepare statement for " + GetTableName() +
                          ", the database name is not valid");
    // Each run of identifiers is a separate query with its own IN list.
    for (const std::vector<std::string>& chunk : ChunksOf(parentIds)) {
        // Put in row order here rather than by SQLite, which would build a
        // temporary b-tree for a few rows on every read.
        const std::string condition = " WHERE parentRecordId IN " + PlaceholderList(chunk.size());
        // Only this run's new rows, from firstRow on, are sorted; rows from earlier runs stay
        // where they are. Runs {a, b} and {c} give the rows of a and b by rowid, then the rows of
        // c by rowid.
        const size_t firstRow = out.size();
        auto bind = [&chunk](Statement& select) { select.BindTexts(chunk); };
        const std::string status = ReadManySelected(*this, db, condition, bind, out);
        // An error returns at once, and out keeps the rows of the earlier runs.
        if (status != "ok")
            return status;
        std::sort(out.begin() + static_cast<std::ptrdiff_t>(firstRow), out.end(),
                  [](const std::unique_ptr<DatabaseRecord>& a, const std::unique_ptr<DatabaseRecord>& b) {
                      // rowid is filled from column 0 by ExtractFromDatabaseStatement.
                      return a->rowid < b->rowid;
                  });
    }
    return "ok";
}

std::string DatabaseRecord::ExtractFromDatabaseStatement(sqlite3* db, SqliteStmtContainer& stmt)
{
    // The column functions read the row's unprotected values: no other
    // thread may use the connection meanwhile.
    SqliteConnectionLock lock(sqlite3_db_handle(stmt.stmt));
    // The lock taken above is held until the function returns, including while the catch builds
    // its message.
    try {
        // Column 0 is the selected rowid. columnIndex then starts at 1, the table's
        // importDateTime, and each column function moves it on.
        rowid = sqlite3_value_int64(ColumnValue(stmt.stmt, 0));
        columnIndex = 1;
        importDateTime = ExtractStringColumn(stmt.stmt);
        // The cast below relies on IsValidatedRecord returning true only for
        // DatabaseValidatedRecord objects, whose flags column follows importDateTime.
        if (IsValidatedRecord())
            static_cast<DatabaseValidatedRecord*>(this)->validationFlags = ExtractIntegerColumn(stmt.stmt, 0);
        ExtractFromDatabaseColumns(stmt);
    } catch (const std::exception& error) {
        // Members read before the failure keep their new values; only the returned status reports
        // the failure.
        return PrintError("DatabaseRecord::ExtractFromDatabaseStatement() unable to extract columns " +
                          CommonTail(*this, gDB.Connection(db)) + " (" + error.what() + ")");
    }
    return "ok";
}

// ---- writes ---------------------------------------------------------------

namespace {

// Binds importDateTime, the validation flags of a validated record (always 0
// for a written row) and the class's own columns. "ok" or the message tail.
std::string BindRow(DatabaseRecord& record, SqliteStmtContainer& stmt, const std::string& function)
{
    const std::string table = record.GetTableName();
    try {
        // Bind parameters are counted from 1, so binding starts there.
        record.columnIndex = 1;
        record.BindTextValue(stmt, record.importDateTime);
        if (record.IsValidatedRecord())
            record.BindIntegerValue(stmt, 0, EMPTY_NUMERIC_VALUE);
        // A class reports a value it cannot bind by returning false; a bind that SQLite refuses
        // arrives at the catch as an exception instead.
        if (!record.BindToDatabaseColumns(stmt))
            return function +
                " unable to bind database fields, probably because of a bad/empty record ID in "
                "table " +
                table;
    } catch (const std::exception&) {
        return function + " unable to bind to database columns for " + table;
    }
    // A class that binds fewer or more values than it has columns would
    // silently shift every later column.
    if (record.columnIndex != static_cast<int>(record.GetFieldNames().size()) + 2)
        return function + " unable to bind to database columns for " + table;
    // Reached only when the count fits: five field names need six values (importDateTime and five
    // columns), which leaves columnIndex at 7.
    return "ok";
}

}  // namespace

std::string DatabaseRecord::AddToDatabase(sqlite3* db)
{
    sqlite3* c = gDB.Connection(db);
    const std::string table = GetTableName();
    Statement insert(c, InsertSql(*this), "DatabaseRecord::AddToDatabase()");
    if (!insert.Succeeded())
        return insert.Status();
    std::string status = BindRow(*this, insert.Container(), "DatabaseRecord::AddToDatabase()");
    // BindRow only builds the message; it is logged here.
    if (status != "ok")
        return PrintError(status);
    // An insert returns no rows, so only the step's success matters.
    status = StepRowsReporting(insert.Handle(), IgnoreRow, [&]() {
        return PrintError("DatabaseRecord::AddToDatabase() unable to step statement for " + table);
    });
    if (status != "ok")
        return status;
    // The record takes the rowid that SQLite gave the new row.
    rowid = sqlite3_last_insert_rowid(c);
    // The table's cached row count no longer holds after an insert.
    Cache::InvalidateRecordCount(table);
    return "ok";
}

std::string DatabaseRecord::UpdateOrAddToDatabase(sqlite3* db)
{
    sqlite3* c = gDB.Connection(db);
    const std::string table = GetTableName();
    const char* function = "DatabaseRecord::UpdateOrAddToDatabase()";
    bool exists = false;
    std::string status;
    std::string condition;
    // Without both a key field and a key value there is no probe, and the record is always
    // inserted.
    if (!keyField1.empty() && !keyValue1.empty()) {
        condition = KeyCondition(*this, " where ", " and ( ");
        if (condition.empty())
            return PrintError(std::string(function) + " unable to prepare statement for " + table +
                              ", the key is not a column of the table");
        // Probe without logging: a missing row is the normal case of an insert.
        // The probe is reset (end of this block) before the row is written.
        Statement probe(c, "SELECT rowid FROM " + table + condition, function);
        BindKeys(*this, probe, 1);
        if (!probe.Succeeded())
            return probe.Status();
        status = StepRowsReporting(
            probe.Handle(),
            [&](const StatementRow&) {
                exists = true;
                return false;
            },
            [&]() {
                return PrintError(std::string(function) + " unable to look up the row in " + table + ", " +
                                  SqliteErrorText(c));
            });
        if (status != "ok")
            return status;
    }
    // Only an insert changes the row count. The cache is cleared before the write is prepared.
    if (!exists)
        Cache::InvalidateRecordCount(table);
    // The update reuses the probe's condition, so it targets the row the probe found.
    Statement write(c, exists ? UpdateSql(*this, condition) : InsertSql(*this), function);
    if (!write.Succeeded())
        return write.Status();
    status = BindRow(*this, write.Container(), function);
    if (status != "ok")
        return PrintError(status);
    if (exists) {
        // After BindRow, columnIndex is the first parameter past the set values. With five field
        // names the set has six placeholders, so the keys go to 7 and, with a second key, 8.
        BindKeys(*this, write, columnIndex);
        // The statement's state is checked again after the key binds.
        if (!write.Succeeded())
            return write.Status();
    }
    status = StepRowsReporting(write.Handle(), IgnoreRow, [&]() {
        return PrintError(std::string(function) + " unable to step statement for " + table);
    });
    if (status != "ok")
        return status;
    // An update leaves rowid as the record already had it.
    if (!exists)
        rowid = sqlite3_last_insert_rowid(c);
    return "ok";
}
