// ImportEndToEndFixture.h
//
// Drives whole imports through the built server: files exported by the
// server itself from a generated database, then checked, staged, integrated
// and revalidated over HTTP into another server's data folder. Results are
// read back from the data files with plain SQLite and from archives with unzip.
#pragma once

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <Poco/File.h>
#include <Poco/Path.h>
#include <Poco/TemporaryFile.h>

#include "support/DatabaseGenerator.h"
#include "support/ExportChecks.h"
#include "support/ExportRequest.h"
#include "support/ReadBack.h"
#include "support/RunningServer.h"
#include "support/TempFolder.h"

namespace importe2e {

// The tables an import fills, in the order the comparisons report them.
inline const std::vector<std::string>& RecordTables()
{
    static const std::vector<std::string> tables = {
        "Facilities",       "StateFieldsFacilities", "FacilityIds", "Attachments",          "Phones",
        "Contacts",         "ContactLinks",          "Chemicals",   "StateFieldsChemicals", "StorageLocations",
        "MixtureComponents"};
    return tables;
}

inline std::string ErrorMessage(const GenericTreeElement& actions)
{
    GenericTreeElement error = FindAction(actions, "show-error");
    return error.GetType() == GENERIC_TREE_OBJECT ? error.O("message").GetAsString(true) : "";
}

// The categories of a "processed-import-file" result that hold problems,
// as "number: first problem text" lines, for messages and comparisons.
inline std::set<int> CategoriesWithProblems(const GenericTreeElement& result)
{
    std::set<int> categories;
    const GenericTreeElement& problems = result.O("importProblems");
    for (int i = 0; i < problems.GetArraySize(); ++i) {
        const GenericTreeElement& category = problems.GetArrayElement(i);
        if (category.O("problems").GetArraySize() > 0 || category.O("overflowCount").GetAsInteger() > 0)
            categories.insert(static_cast<int>(category.O("type").GetAsInteger()));
    }
    return categories;
}

inline std::string ProblemSummary(const GenericTreeElement& result)
{
    std::string text;
    const GenericTreeElement& problems = result.O("importProblems");
    for (int i = 0; i < problems.GetArraySize(); ++i) {
        const GenericTreeElement& category = problems.GetArrayElement(i);
        const GenericTreeElement& list = category.O("problems");
        if (list.GetArraySize() == 0)
            continue;
        text += std::to_string(category.O("type").GetAsInteger()) + ": " +
            list.GetArrayElement(0).O("text").GetAsString(true) + " (" + std::to_string(list.GetArraySize()) + ")\n";
    }
    return text;
}

// A server with a data folder of its own and the calls of one import.
class ImportingServer {
public:
    ImportingServer() { server.PrepareSharedDataFolder(); }

    std::string DataFolder() const { return server.SharedDataFolder(); }
    std::string DataFile() const { return DataFolder() + "/data.db3"; }

    // Writes a generated database as this server's data.db3 (before Start).
    void Generate(const GeneratedDatabaseSize& size) { ASSERT_EQ(GenerateDatabaseInFolder(DataFolder(), size), "ok"); }

    void Start() { ASSERT_TRUE(server.Start()) << server.Console(); }

    // Exports every facility with its attachments to an archive of the type
    // ("xml": the data-standard file, "csv": the file set).
    void Export(const std::string& archive, const std::string& type)
    {
        GenericTreeElement actions = server.Ajax("ExportFile", ExportFileBody(archive, type, "facilities", "all"));
        ASSERT_TRUE(HasAction(actions, "exported-file")) << actions.GetAsJson();
    }

    // The "checked-import-files" result of one path.
    GenericTreeElement Check(const std::string& path)
    {
        GenericTreeElement actions = server.Ajax("CheckImportFiles", "{\"filePaths\": [" + JsonQuoted(path) + "]}");
        if (!HasAction(actions, "checked-import-files"))
            ADD_FAILURE() << actions.GetAsJson();
        return FindAction(actions, "checked-import-files").O("result");
    }

    GenericTreeElement Process(const std::string& path)
    {
        return server.Ajax("ProcessImportFile", "{\"filePath\": " + JsonQuoted(path) + "}");
    }

    GenericTreeElement Integrate(const std::string& path, const std::string& choice, const std::string& stamp)
    {
        return server.Ajax("IntegrateImportRecords", IntegrateBody(path, choice, stamp));
    }

    static std::string IntegrateBody(const std::string& path, const std::string& choice, const std::string& stamp)
    {
        return "{\"filePath\": " + JsonQuoted(path) + ", \"choice\": " + JsonQuoted(choice) +
            ", \"importDateTimeStamp\": " + JsonQuoted(stamp) + "}";
    }

    void Revalidate()
    {
        GenericTreeElement actions = server.Ajax("RevalidateDatabaseAfterImport");
        ASSERT_TRUE(HasAction(actions, "revalidated-database-after-import")) << actions.GetAsJson();
    }

    // Checks, stages, integrates and revalidates one file that must be
    // importable and free of error problems; the staging result.
    GenericTreeElement ImportWhole(const std::string& path, const std::string& choice = "generate")
    {
        GenericTreeElement checked = Check(path);
        EXPECT_TRUE(checked.O("fileValidity").GetArrayElement(0).GetAsBoolean())
            << checked.O("descriptions").GetArrayElement(0).GetAsString(true);
        GenericTreeElement actions = Process(path);
        if (!HasAction(actions, "processed-import-file")) {
            ADD_FAILURE() << actions.GetAsJson();
            return GenericTreeElement();
        }
        GenericTreeElement result = FindAction(actions, "processed-import-file").O("result");
        EXPECT_TRUE(result.O("valid").GetAsBoolean()) << ProblemSummary(result);
        GenericTreeElement integrated = Integrate(path, choice, result.O("importDateTimeStamp").GetAsString(true));
        EXPECT_TRUE(HasAction(integrated, "integrated-import-records")) << integrated.GetAsJson();
        EXPECT_FALSE(HasAction(integrated, "show-error")) << ErrorMessage(integrated);
        Revalidate();
        return result;
    }

    std::string Query(const std::string& sql) const { return readback::QueryText(DataFile(), sql); }
    long long Count(const std::string& table) const { return std::stoll(Query("SELECT count(*) FROM " + table)); }

    ServerProcess server;
};

// Every row of a table with the columns that are not left out, one text per
// row, sorted: two databases hold the same records when these are equal.
inline std::vector<std::string> TableRows(const std::string& dbPath, const std::string& table,
                                          const std::set<std::string>& leftOut)
{
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        ADD_FAILURE() << "cannot open " << dbPath;
        return rows;
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, ("SELECT * FROM " + table).c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(db);
        sqlite3_close(db);
        return rows;
    }
    const int columns = sqlite3_column_count(stmt);
    int result;
    while ((result = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::string row;
        for (int i = 0; i < columns; ++i) {
            const std::string name = sqlite3_column_name(stmt, i);
            if (leftOut.count(name))
                continue;
            const unsigned char* text = sqlite3_column_text(stmt, i);
            row += name + "=" + (text ? reinterpret_cast<const char*>(text) : "NULL") + "; ";
        }
        rows.push_back(row);
    }
    EXPECT_EQ(result, SQLITE_DONE) << sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The rows of one side that the other lacks, at most a few, for a message.
inline std::string RowsMissingFrom(const std::vector<std::string>& these, const std::vector<std::string>& other)
{
    std::vector<std::string> missing;
    std::set_difference(these.begin(), these.end(), other.begin(), other.end(), std::back_inserter(missing));
    std::string text;
    for (size_t i = 0; i < missing.size() && i < 3; ++i)
        text += "  " + missing[i] + "\n";
    if (missing.size() > 3)
        text += "  ... " + std::to_string(missing.size()) + " rows in all\n";
    return text;
}

// The entry names of an archive as unzip lists them.
inline std::vector<std::string> ArchiveEntries(const std::string& archive)
{
    std::string listing;
    EXPECT_EQ(exportcheck::Run("unzip -Z1 " + exportcheck::Quoted(archive), &listing), 0) << listing;
    std::vector<std::string> entries;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            entries.push_back(line);
    std::sort(entries.begin(), entries.end());
    return entries;
}

inline std::string ArchiveEntry(const std::string& archive, const std::string& entry)
{
    std::string bytes;
    EXPECT_EQ(exportcheck::Run("unzip -p " + exportcheck::Quoted(archive) + " " + exportcheck::Quoted(entry), &bytes),
              0);
    return bytes;
}

}  // namespace importe2e
