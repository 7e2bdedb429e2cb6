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
#include "database/SqliteRows.h"
#include "util/ApplicationServices.h"
#include "util/DataFolderPaths.h"
#include "util/Dates.h"
#include "util/Files.h"
#include "util/Log.h"
#include "util/TextHelpers.h"

namespace {

// With every digit masked to '*', an import log's name starts with exactly this text, which is 31
// characters long, the same as kLogNamePrefixLength.
const char kLogNamePattern[] = "import_****_**_**_**_**_**_log_";
constexpr size_t kLogNamePrefixLength = 31;

// The import stamp ("2019-03-04 10:22:33.000") that a log file's name
// carries, or empty when the name is not an import log's.
std::string LogFileImportStamp(const std::string& name)
{
    // Digits are masked so that one pattern matches every stamp. For example,
    // "import_2019_03_04_10_22_33_log_x.html" masks to "import_****_**_**_**_**_**_log_x.html".
    std::string masked = name;
    for (char& c : masked)
        if (c >= '0' && c <= '9')
            c = '*';
    if (!StringStartsWith(masked, kLogNamePattern) || !StringEndsWith(masked, ".html"))
        return "";
    // This keeps name.size() - kLogNamePrefixLength - 5 in CreateImportHistoryTable from going
    // below zero. The shortest accepted name is 36 characters and gives an empty file name.
    if (name.size() < kLogNamePrefixLength + 5)
        return "";
    // These offsets follow the pattern: the year is at 7 to 10, and then each two-digit part comes
    // after a separator, at 12, 15, 18, 21 and 24.
    const std::string stamp = name.substr(7, 4) + "-" + name.substr(12, 2) + "-" + name.substr(15, 2) + " " +
        name.substr(18, 2) + ":" + name.substr(21, 2) + ":" + name.substr(24, 2);
    return AddMillisecondsToDateTime(stamp);
}

}  // namespace

std::string DatabaseManager::CreateImportHistoryTable(sqlite3* connection)
{
    DoDatabaseExec("CREATE TABLE ImportHistory ( importDateTime TEXT, fileName TEXT, numFacilities NUM )", "",
                   connection);

    // Keyed by the normalized stamp, so all facilities of one import fold into one record, and the
    // records are later saved in stamp order.
    std::map<std::string, ImportHistoryRecord> imports;
    const std::string sql = "SELECT importDateTime FROM Facilities";
    // Read once, as the connection opens: held rather than cached.
    Statement select;
    select.Hold(connection, sql, "CreateImportHistoryTable()");
    std::string status = select.EachRow([&](const StatementRow& row) {
        if (row.IsNull(0))
            return;
        // The stamp is normalized the same way as the log names' stamps, so both give the same
        // key. Three facilities stamped alike end with numFacilities 3.
        const std::string key = CopyAndTrimString(AddMillisecondsToDateTime(row.Text(0)));
        // Dropping empty keys also means an empty stamp from a non-log file name can never find a
        // record.
        if (key.empty())
            return;
        ImportHistoryRecord& record = imports[key];
        record.importDateTime = key;
        ++record.numFacilities;
    });
    if (status != "ok")
        return status;

    const Poco::Path folder = Poco::Path::forDirectory(ImportLogsFolderPath(GetApplicationServices().DataFolderPath()));
    bool hasLogs = false;
    // Any failure while checking the folder counts as having no logs, and the records keep empty
    // file names.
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
            // A log without a matching facility stamp is ignored. If two logs share a stamp, the
            // last one enumerated gives the file name.
            auto found = imports.find(LogFileImportStamp(name));
            if (found == imports.end())
                continue;
            // The file name is the text between the prefix and ".html":
            // "import_2019_03_04_10_22_33_log_x.html" gives "x".
            found->second.fileName = name.substr(kLogNamePrefixLength, name.size() - kLogNamePrefixLength - 5);
        }
    }

    // Stops at the first failed insert, and rows saved before it stay in the table.
    for (auto& entry : imports) {
        std::string status = SaveImportHistoryRecord(connection, entry.second);
        if (status != "ok")
            return status;
    }
    return "ok";
}

std::string DatabaseManager::SaveImportHistoryRecord(sqlite3* connection, ImportHistoryRecord& record)
{
    // The values are bound, so a log file's name never becomes SQL text.
    return ExecuteBound(connection, "insert into ImportHistory values ( ?, ?, ? )",
                        {SqlValue::Text(record.importDateTime), SqlValue::Text(record.fileName),
                         SqlValue::Integer(record.numFacilities)},
                        "SaveImportHistoryRecord()");
}

std::string DatabaseManager::ReadImportHistoryRecords(sqlite3* db, std::vector<ImportHistoryRecord>& records)
{
    sqlite3* connection = Connection(db);  // null: the main connection, as the settings reply passes it
    const std::string sql = "SELECT importDateTime, fileName, numFacilities FROM ImportHistory";
    return ReadRows(connection, sql, {}, "ReadImportHistoryRecords()", [&](const StatementRow& row) {
        // Rows without an import stamp are left out of the result.
        if (row.IsNull(0))
            return;
        ImportHistoryRecord record;
        record.importDateTime = row.Text(0);
        record.fileName = row.Text(1);
        record.numFacilities = row.Int(2);
        records.push_back(record);
    });
}
