// import_xml_reader.cpp
//
// Fuzz target for the XML data-standard reader: the bytes are the import's
// XML file, read by ProcessImportFileWithSax into a staging database in a
// temporary data folder (with a "SitePlansTemp" folder beside the file, so
// attachment names reach the copy). The reader must return "ok" for a file it
// could open, keep every problem category within its cap, and write nothing
// outside the data folder. Each input's staging is rolled back.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include <Poco/File.h>
#include <Poco/Path.h>
#include <Poco/TemporaryFile.h>

#include "app/InvoraApplication.h"
#include "app/ZorvanApplication.h"
#include "database/DatabaseManager.h"
#include "database/Transactions.h"
#include "records/ImportProblemType.h"
#include "util/ChunkedFile.h"
#include "FuzzSupport.h"

namespace {

struct Scratch {
    Scratch()
    {
        // The data folder sits one level down so that a path escaping it
        // would land in `outside`, where the check below looks.
        outside = Poco::TemporaryFile::tempName((access("/dev/shm", W_OK) == 0) ? "/dev/shm" : "/tmp") + "/";
        dataFolder = outside + "data/";
        Poco::File(dataFolder + "tmp/attachments").createDirectories();
        Poco::File(dataFolder + "import/SitePlansTemp/FAVR2024ABCDEFGH0001").createDirectories();
        FILE* plan = std::fopen((dataFolder + "import/SitePlansTemp/FAVR2024ABCDEFGH0001/site.pdf").c_str(), "wb");
        if (plan) {
            std::fputs("%PDF", plan);
            std::fclose(plan);
        }
        gZorvanApplication._dataFilePath = dataFolder;
        Poco::Path path(dataFolder + "tmp/import.db3");
        Check(gDB.OpenDatabase(path, &staging, DatabaseManager::RecordIdIndexes) == "ok", "staging database opens");
        xmlPath = dataFolder + "import/epcra_tier2_data.xml";
    }
    std::string outside;
    std::string dataFolder;
    std::string xmlPath;
    sqlite3* staging = nullptr;
};

Scratch& TheScratch()
{
    static Scratch scratch;
    return scratch;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Scratch& scratch = TheScratch();
    FILE* out = std::fopen(scratch.xmlPath.c_str(), "wb");
    if (out == nullptr)
        return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    gQVF.ResetImportProblemsAndCounts();
    TextFileObject log;
    int year = 0;
    {
        DatabaseTransactionObject transaction(scratch.staging, "fuzz");
        Check(transaction.result == "ok", "transaction begins");
        const std::string result =
            gQVF.ProcessImportFileWithSax(scratch.xmlPath, log, transaction, Poco::Path(), &year);
        Check(result == "ok", "an opened file is always read to \"ok\"");
        // Leaving scope rolls the staging back: every input starts empty.
    }
    Check(year == 0 || (year >= 2001 && year <= 2099), "the file's year is in range or untouched");
    Check(gQVF._importProblemCategories.size() == static_cast<size_t>(kImportProblemCategoryCount), "28 categories");
    for (const ImportProblemCategory& category : gQVF._importProblemCategories)
        Check(category.problems.size() <= 100, "at most 100 problems kept per category");
    std::vector<std::string> files;
    Poco::File(scratch.outside).list(files);
    Check(files.size() == 1 && files[0] == "data", "nothing written beside the data folder");
    return 0;
}
