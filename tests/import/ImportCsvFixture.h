// ImportCsvFixture.h
//
// A CSV or MER file set written into a temporary import folder and read by
// the real reader into a fresh staging database, inside a transaction as the
// staging pass opens it; then plain-SQLite reads of what was staged and the
// import problems by category.
#pragma once

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <Poco/File.h>
#include <Poco/Path.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "app/InvoraApplication.h"
#include "app/ZorvanApplication.h"
#include "database/DatabaseManager.h"
#include "database/Transactions.h"
#include "export/ExportFiles.h"
#include "support/FrameDataFolder.h"
#include "support/ReadBack.h"
#include "util/ApplicationServices.h"
#include "util/ChunkedFile.h"

namespace importcsv {

// The data folder of the staged attachments, and a cancel switch.
class TestServices : public ApplicationServices {
public:
    std::string DataFolderPath() override { return dataFolder; }
    std::string ResourceFilePath(const std::string& name) override { return name; }
    void SetProgressMessage(const std::string& operation, const std::string& message) override
    {
        progress.push_back(operation + ": " + message);
    }
    bool IsOperationCanceled() override { return canceled; }

    std::string dataFolder;
    std::vector<std::string> progress;
    bool canceled = false;
};

class ImportCsvReaderTest : public FrameDataFolder {
protected:
    void SetUp() override
    {
        FrameDataFolder::SetUp();
        _root = Poco::Path(TempPath()).makeDirectory();
        importFolder = Poco::Path(_root, "set/").toString();
        services.dataFolder = Poco::Path(_root, "data/").toString();
        Poco::File(importFolder).createDirectories();
        Poco::File(services.dataFolder + "tmp").createDirectories();
        // The services in force before, restored afterwards: a later test of
        // the same process may need the application's own.
        _previousServices = &GetApplicationServices();
        SetApplicationServices(&services);
        UseDataFolder(services.dataFolder);
        Poco::Path staging(services.dataFolder + "tmp/import.db3");
        ASSERT_EQ(gDB.OpenDatabase(staging, &db, DatabaseManager::RecordIdIndexes), "ok");
        gQVF.ResetImportProblemsAndCounts();
    }

    void TearDown() override
    {
        gDB.CloseDatabase(&db);
        SetApplicationServices(_previousServices);
        FrameDataFolder::TearDown();
    }

    // The nine files of the CSV set as the export writes them, headers only.
    void WriteExportedHeaders()
    {
        CsvExportFiles files;
        ASSERT_EQ(files.Open(Poco::Path(importFolder), ""), "ok");
        ASSERT_EQ(files.Close(), "ok");
    }

    void Write(const std::string& name, const std::string& text)
    {
        std::ofstream out(importFolder + name, std::ios::binary);
        out << text;
    }

    void Remove(const std::string& name) { Poco::File(importFolder + name).remove(); }

    // Reads the set in one transaction, committed as the staging pass does
    // when the reader returns.
    std::string Read(const std::string& fileType)
    {
        TextFileObject log;
        log.Open(Poco::Path(_root, "import_log.txt"), "w");
        DatabaseTransactionObject transaction(db, "ImportCsvReaderTest");
        EXPECT_EQ(transaction.result, "ok");
        const std::string status =
            gQVF.ProcessImportFileCsv(importFolder, fileType, log, transaction,
                                      Poco::Path(services.dataFolder + "tmp/attachments/"), &reportYear);
        EXPECT_EQ(transaction.Commit(), "ok");
        log.Close();
        return status;
    }

    std::string LogText()
    {
        std::ifstream in(Poco::Path(_root, "import_log.txt").toString());
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // "line: text" of every problem of the category, in order.
    std::vector<std::string> Problems(ImportProblemType type)
    {
        std::vector<std::string> texts;
        for (const ImportProblem& problem : gQVF._importProblemCategories.at(type).problems)
            texts.push_back(std::to_string(problem.lineNumber) + ": " + problem.text);
        return texts;
    }

    // Every problem of every category, "category line: text".
    std::vector<std::string> AllProblems()
    {
        std::vector<std::string> texts;
        for (const ImportProblemCategory& category : gQVF._importProblemCategories)
            for (const ImportProblem& problem : category.problems)
                texts.push_back(std::to_string(category.type) + " " + std::to_string(problem.lineNumber) + ": " +
                                problem.text);
        return texts;
    }

    // The first column of every row of the query ("NULL" for NULL).
    std::vector<std::string> Column(const std::string& sql)
    {
        return readback::Column(db, sql);
    }

    std::string StagedPath(const std::string& relative) const { return services.dataFolder + "tmp/" + relative; }

    TestServices services;
    std::string importFolder;
    sqlite3* db = nullptr;
    int reportYear = 0;

private:
    Poco::Path _root;
    ApplicationServices* _previousServices = nullptr;
};

}  // namespace importcsv
