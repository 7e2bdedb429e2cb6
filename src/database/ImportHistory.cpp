// ImportHistory.cpp
//
// The ImportHistory table of the main database: one row per import. A
// database made before the table existed gets it rebuilt from the facilities'
// import stamps and the import log files ("imports/import_<stamp>_log_<file>.html").
#include <map>

#include <Poco/File.h>
#include <Poco/Path.h>

#include "database/DatabaseManager.h"
#include "database/SqliteHelpers.h"
#include "util/ApplicationServices.h"
#include "util/Dates.h"
#include "util/Files.h"
#include "util/Log.h"
#include "util/TextHelpers.h"

namespace {

const char kLogNamePattern[] = "import_****_**_**_**_**_**_log_";
constexpr size_t kLogNamePrefixLength = 31;

// The import stamp ("2019-03-04 10:22:33.000") that a log file's name
// carries, or empty when the name is not an import log's.
std::string LogFileImportStamp(const std::string& name)
{
    std::string masked = name;
    for (char& c : masked)
        if (c >= '0' && c <= '9')
            c = '*';
    if (!StringStartsWith(masked, kLogNamePattern) || !StringEndsWith(masked, ".html"))
        return "";
    if (name.size() < kLogNamePrefixLength + 5)
        return "";
    const std::string stamp = name.substr(7, 4) + "-" + name.substr(12, 2) + "-" +
                              name.substr(15, 2) + " " + name.substr(18, 2) + ":" +
                              name.substr(21, 2) + ":" + name.substr(24, 2);
    return AddMillisecondsToDateTime(stamp);
}

}  // namespace

std::string DatabaseManager::CreateImportHistoryTable(sqlite3* connection)
{
    DoDatabaseExec("CREATE TABLE ImportHistory ( importDateTime TEXT, fileName TEXT, numFacilities NUM )",
                   "", connection);

    std::map<std::string, ImportHistoryRecord> imports;
    const std::string sql = "SELECT importDateTime FROM Facilities";
    SqliteStmtContainer select;
    if (sqlite3_prepare_v2(connection, sql.c_str(), -1, &select.stmt, nullptr) != SQLITE_OK)
        return PrintError("CreateImportHistoryTable() unable to prepare select statement " + sql +
                          ", " + SqliteErrorText(connection));
    int step;
    while ((step = sqlite3_step(select.stmt)) == SQLITE_ROW) {
        if (sqlite3_column_type(select.stmt, 0) == SQLITE_NULL)
            continue;
        const std::string key =
            CopyAndTrimString(AddMillisecondsToDateTime(SqliteColumnText(select.stmt, 0)));
        if (key.empty())
            continue;
        auto found = imports.find(key);
        if (found != imports.end()) {
            ++found->second.numFacilities;
            continue;
        }
        ImportHistoryRecord& record = imports[key];
        record.importDateTime = key;
        record.numFacilities = 1;
    }
    if (step != SQLITE_DONE)
        return PrintError("CreateImportHistoryTable() unable to read the rows of " + sql + ", " +
                          SqliteErrorText(connection));

    Poco::Path folder(GetApplicationServices().DataFolderPath());
    folder.makeDirectory();
    folder.pushDirectory("imports");
    bool hasLogs = false;
    try {
        Poco::File logs(folder);
        hasLogs = logs.exists() && logs.isDirectory();
    } catch (...) {
        hasLogs = false;
    }
    if (hasLogs) {
        std::vector<std::string> files, others;
        EnumerateFilesInDirectory(folder, files, others);
        for (const std::string& name : files) {
            auto found = imports.find(LogFileImportStamp(name));
            if (found == imports.end())
                continue;
            found->second.fileName =
                name.substr(kLogNamePrefixLength, name.size() - kLogNamePrefixLength - 5);
        }
    }

    for (auto& entry : imports) {
        std::string status = SaveImportHistoryRecord(connection, entry.second);
        if (status != "ok")
            return status;
    }
    return "ok";
}

std::string DatabaseManager::SaveImportHistoryRecord(sqlite3* connection, ImportHistoryRecord& record)
{
    SqliteStmtContainer insert;
    if (sqlite3_prepare_v2(connection, "insert into ImportHistory values ( ?, ?, ? )", -1,
                           &insert.stmt, nullptr) != SQLITE_OK)
        return PrintError("SaveImportHistoryRecord() unable to prepare insert statement, " +
                          SqliteErrorText(connection));
    if (sqlite3_bind_text(insert.stmt, 1, record.importDateTime.c_str(), -1, SQLITE_TRANSIENT) !=
        SQLITE_OK)
        return PrintError("SaveImportHistoryRecord() unable to bind importDateTime, " +
                          SqliteErrorText(connection));
    if (sqlite3_bind_text(insert.stmt, 2, record.fileName.c_str(), -1, SQLITE_TRANSIENT) != SQLITE_OK)
        return PrintError("SaveImportHistoryRecord() unable to bind fileName, " +
                          SqliteErrorText(connection));
    if (sqlite3_bind_int(insert.stmt, 3, record.numFacilities) != SQLITE_OK)
        return PrintError("SaveImportHistoryRecord() unable to bind numFacilities, " +
                          SqliteErrorText(connection));
    if (sqlite3_step(insert.stmt) != SQLITE_DONE)
        return PrintError("SaveImportHistoryRecord() unable to step statement, " +
                          SqliteErrorText(connection));
    return "ok";
}

std::string DatabaseManager::ReadImportHistoryRecords(sqlite3* connection,
                                                      std::vector<ImportHistoryRecord>& records)
{
    const std::string sql = "SELECT importDateTime, fileName, numFacilities FROM ImportHistory";
    SqliteStmtContainer select;
    if (sqlite3_prepare_v2(connection, sql.c_str(), -1, &select.stmt, nullptr) != SQLITE_OK)
        return PrintError("ReadImportHistoryRecords() unable to prepare select statement " + sql +
                          ", " + SqliteErrorText(connection));
    int step;
    while ((step = sqlite3_step(select.stmt)) == SQLITE_ROW) {
        if (sqlite3_column_type(select.stmt, 0) == SQLITE_NULL)
            continue;
        ImportHistoryRecord record;
        record.importDateTime = SqliteColumnText(select.stmt, 0);
        record.fileName = SqliteColumnText(select.stmt, 1);
        record.numFacilities = sqlite3_column_int(select.stmt, 2);
        records.push_back(record);
    }
    if (step != SQLITE_DONE)
        return PrintError("ReadImportHistoryRecords() unable to read the rows of " + sql + ", " +
                          SqliteErrorText(connection));
    return "ok";
}
