// InvoraApplicationInit.cpp
//
// The application object's start-up: write access to the data folder, the
// main and archive database files, the settings merged over their defaults,
// the saved searches, the configuration and reference files, the search
// functions and the title. It holds the server's operation lock throughout,
// since the server already listens while it runs.
#include "app/InvoraApplication.h"

#include "app/ApplicationSettings.h"
#include "app/HttpServer.h"
#include "app/ZorvanApplication.h"
#include "database/DatabaseManager.h"
#include "database/SqliteContainers.h"
#include "util/DataFolderPaths.h"
#include "util/Files.h"
#include "util/Log.h"
#include "util/ProductConstants.h"

#include <Poco/Exception.h>
#include <Poco/Path.h>

#include <stdexcept>

namespace {

const char kInitOperation[] = "InvoraApplication::Init";

// Holds the operation lock for its scope; nothing is held when the server
// is already stopping.
class InitOperationLock {
public:
    InitOperationLock() : _held(gHttpServer.GetActiveOperationLock(kInitOperation, -1)) {}
    ~InitOperationLock()
    {
        if (_held)
            gHttpServer.ReleaseActiveOperationLock(kInitOperation);
    }
    InitOperationLock(const InitOperationLock&) = delete;
    InitOperationLock& operator=(const InitOperationLock&) = delete;

private:
    bool _held;
};

bool FolderIsWritable(const std::string& folder)
{
    try {
        return CanWriteToFolder(folder);
    } catch (const Poco::Exception&) {
        return false;
    }
}

}  // namespace

std::string InvoraApplication::Init(const std::string& dataFolder)
{
    InitOperationLock lock;

    if (!FolderIsWritable(dataFolder))
        return "Unable to start because you do not appear to have write permission to the data folder: " + dataFolder +
            "\n\nThe application path is: " + gZorvanApplication._moduleFilePath;

    std::string status = InitDatabaseFiles(dataFolder);
    if (status != "ok")
        return status;
    status = InitSettings();
    if (status != "ok")
        return status;
    status = ReadResourceFiles(true);
    if (status != "ok")
        return status;
    status = Search::InitializeSearch(gDB.db);
    if (status != "ok")
        return status;

    gZorvanApplication._title = std::string(PRODUCT_NAME()) + " ";
    if (GetDataReportingYear() != 2024)
        gZorvanApplication._title += " (Data reporting year = " + std::to_string(GetDataReportingYear()) + ")";
    return "ok";
}

std::string InvoraApplication::InitDatabaseFiles(const std::string& dataFolder)
{
    Poco::Path mainPath(MainDatabasePath(dataFolder));
    std::string status = gDB.OpenDatabase(mainPath, &gDB.db, DatabaseManager::ContactLinkIndexes);
    if (status != "ok")
        return status;
    // Opened only to create a missing archive or replace a zero-length one;
    // deletions attach it later.
    SqliteDatabaseContainer archive;
    Poco::Path archivePath(ArchiveDatabasePath(dataFolder));
    return gDB.OpenDatabase(archivePath, &archive.db, DatabaseManager::NoIndexes);
}

std::string InvoraApplication::InitSettings()
{
    SetDefaultSettings();
    std::vector<DatabaseSettingsRecord> rows;
    std::string status = gDB.ReadSettingsRecords(nullptr, "", "", rows);
    if (status != "ok")
        return status;

    bool foundSettings = false;
    bool keyMissing = false;
    for (DatabaseSettingsRecord& row : rows) {
        if (row.type == "settings") {
            foundSettings = true;
            if (MergeStoredSettings(_settingsRecord.jsonTree, row.jsonTree))
                keyMissing = true;
        } else if (row.type == "saved-search") {
            // A saved search without its name or module cannot be shown or
            // run; it is skipped rather than stopping start-up.
            Search search;
            try {
                search.SetFromJson(row.jsonTree);
            } catch (const std::exception&) {
                PrintError("Init() skipped a saved search that lacks its name or module: " + row.json);
                continue;
            }
            _savedSearches.push_back(search);
        }
    }
    if (!foundSettings || keyMissing) {
        _settingsRecord.Changed();
        SaveSettings();
    }
    return "ok";
}
