// import_csv_reader.cpp
//
// Fuzz target for the CSV and MER file-set reader. The first byte picks the
// set's form (even: CSV, odd: MER); the rest is cut at every "\n#\n" into the
// files of the nine kinds in reading order (a kind without a piece gets a
// bare header in a CSV set and no file in a MER set). The set is read into a
// staging database in a transaction, as the staging pass does. Whatever the
// input, the reader must not crash, every staged row must carry its
// identifiers, no category may keep more than 100 problems, and nothing may
// be written outside the staging folder.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <Poco/File.h>
#include <Poco/Path.h>

#include "app/InvoraApplication.h"
#include "app/ZorvanApplication.h"
#include "database/DatabaseManager.h"
#include "database/Transactions.h"
#include "util/ApplicationServices.h"
#include "util/ChunkedFile.h"
#include "FuzzSupport.h"

namespace {

const char* const kFileNames[] = {
    "Tier2Facilities",        "Tier2FacilityIDs",      "Tier2Attachments",
    "Tier2ChemicalInventory", "Tier2StorageLocations", "Tier2MixtureComponents",
    "Tier2Contacts",          "Tier2ContactsLink",     "Tier2Phones",
};
const char* const kBareHeaders[] = {
    "RecordId\n",
    "RecordId,FacilityRecordId\n",
    "RecordId,FacilityRecordId\n",
    "RecordId,FacilityRecordId\n",
    "RecordId,ChemicalRecordId\n",
    "RecordId,ChemicalRecordID\n",
    "RecordId\n",
    "ContactRecordId,FacilityRecordId,LinkID\n",
    "RecordId,ParentRecordId\n",
};
const char* const kTables[] = {
    "Facilities",          "FacilityIds", "Attachments",  "Chemicals", "StorageLocations",
    "MixtureComponents",   "Contacts",    "ContactLinks", "Phones",    "StateFieldsFacilities",
    "StateFieldsChemicals"};

class FuzzServices : public ApplicationServices {
public:
    std::string DataFolderPath() override { return dataFolder; }
    std::string ResourceFilePath(const std::string& name) override { return name; }
    void SetProgressMessage(const std::string&, const std::string&) override {}
    bool IsOperationCanceled() override { return false; }
    std::string dataFolder;
};

struct FuzzFolders {
    std::string root = "/tmp/fuzz_import_csv_reader_" + std::to_string(::getpid()) + "/";
    std::string set = root + "set/";
    std::string data = root + "data/";
    FuzzServices services;
    sqlite3* db = nullptr;

    FuzzFolders()
    {
        Poco::File(data + "tmp").createDirectories();
        services.dataFolder = data;
        SetApplicationServices(&services);
        gZorvanApplication._dataFilePath = data;
        Poco::Path staging(data + "tmp/import.db3");
        if (gDB.OpenDatabase(staging, &db, DatabaseManager::RecordIdIndexes) != "ok")
            std::abort();
        // Disposable, as the staging pass opens it: no journal, no syncing.
        sqlite3_exec(db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    }
    ~FuzzFolders()
    {
        gDB.CloseDatabase(&db);
        SetApplicationServices(nullptr);
        try {
            Poco::File(root).remove(true);
        } catch (...) {
        }
    }
};

FuzzFolders& Folders()
{
    static FuzzFolders folders;
    return folders;
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::vector<std::string> SplitPieces(const std::string& text)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    while (pieces.size() < 9) {
        const size_t at = text.find("\n#\n", start);
        if (at == std::string::npos) {
            pieces.push_back(text.substr(start));
            break;
        }
        pieces.push_back(text.substr(start, at - start));
        start = at + 3;
    }
    return pieces;
}

long long Count(sqlite3* db, const std::string& sql)
{
    sqlite3_stmt* stmt = nullptr;
    long long count = -1;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        count = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    FuzzFolders& folders = Folders();
    const std::string fileType = data[0] % 2 == 0 ? "csv" : "mer";
    const std::vector<std::string> pieces = SplitPieces(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));

    try {
        Poco::File(folders.set).remove(true);
    } catch (...) {
    }
    try {
        Poco::File(folders.data + "tmp/attachments").remove(true);
    } catch (...) {
    }
    Poco::File(folders.set + "SitePlansTemp/FAVR2024AAAAAAAAAAA1").createDirectories();
    WriteFile(folders.set + "SitePlansTemp/FAVR2024AAAAAAAAAAA1/site.pdf", "%PDF");
    for (size_t k = 0; k < 9; ++k) {
        const std::string path = folders.set + kFileNames[k] + "." + fileType;
        if (k < pieces.size())
            WriteFile(path, pieces[k]);
        else if (fileType == "csv")
            WriteFile(path, kBareHeaders[k]);
    }
    for (const char* table : kTables)
        sqlite3_exec(folders.db, ("DELETE FROM " + std::string(table)).c_str(), nullptr, nullptr, nullptr);

    gQVF.ResetImportProblemsAndCounts();
    int reportYear = 0;
    std::string status;
    {
        TextFileObject log;
        log.Open(Poco::Path(folders.root + "import_log.txt"), "w");
        DatabaseTransactionObject transaction(folders.db, "fuzz");
        Check(transaction.result == "ok", "the transaction begins");
        status = gQVF.ProcessImportFileCsv(folders.set, fileType, log, transaction,
                                           Poco::Path(folders.data + "tmp/attachments/"), &reportYear);
        Check(transaction.Commit() == "ok", "the transaction commits");
    }
    Check(!status.empty(), "a status");

    for (const char* table : {"Facilities", "Chemicals", "Contacts", "FacilityIds", "Attachments", "Phones",
                              "StorageLocations", "MixtureComponents"})
        Check(Count(folders.db,
                    "SELECT count(*) FROM " + std::string(table) + " WHERE recordId IS NULL OR recordId = ''") == 0,
              "every staged row has its own id");
    Check(Count(folders.db,
                "SELECT count(*) FROM ContactLinks WHERE linkId = '' OR contactRecordId = '' OR "
                "facilityRecordId = ''") == 0,
          "every staged link has its three ids");
    for (const ImportProblemCategory& category : gQVF._importProblemCategories)
        Check(category.problems.size() <= 100, "at most 100 problems kept per category");

    // Only "set", "data" and the log may be in the scratch root, and only
    // "tmp" in the data folder: nothing escapes the staging folder.
    std::vector<std::string> rootEntries;
    Poco::File(folders.root).list(rootEntries);
    for (const std::string& entry : rootEntries)
        Check(entry == "set" || entry == "data" || entry == "import_log.txt", "nothing written beside the folders");
    std::vector<std::string> dataEntries;
    Poco::File(folders.data).list(dataEntries);
    for (const std::string& entry : dataEntries)
        Check(entry == "tmp", "nothing written into the data folder outside tmp");
    return 0;
}
