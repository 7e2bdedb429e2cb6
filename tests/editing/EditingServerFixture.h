// EditingServerFixture.h
//
// A server started on a data.db3 that each test seeds for itself, for the
// black-box tests of saving edits: reading single values and the settings
// flag straight from the file, and the file's bytes for "nothing changed".
#pragma once

#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "support/SeededServer.h"

namespace editing {

// Runs the statements on the file, in one transaction.
inline void ExecOn(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int result = sqlite3_exec(db, ("BEGIN;" + sql + ";COMMIT;").c_str(), nullptr, nullptr, &error);
    EXPECT_EQ(result, SQLITE_OK) << (error ? error : "") << " in " << sql;
    sqlite3_free(error);
    sqlite3_close(db);
}

class EditingServer : public SeededServer {
protected:
    // Seeds a new data.db3 through the record classes, in one transaction,
    // then starts the server.
    void StartWith(const std::function<void(sqlite3*)>& seedRecords)
    {
        PrepareDataFolder(true);
        SeedData([&](sqlite3* db) {
            ASSERT_EQ(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
            seedRecords(db);
            ASSERT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        });
        StartServer();
    }

    bool NeedsRevalidation()
    {
        GenericTreeElement settings;
        settings.ParseJsonStringToObject(Query("SELECT json FROM Settings WHERE type = 'settings'"));
        return settings.HasObjectProperty("databaseNeedsRevalidation") &&
            settings.O("databaseNeedsRevalidation").GetAsBoolean();
    }

    // A "SaveRecordEdits" request body; `fields` is the edits' JSON members.
    static std::string SaveBody(const std::string& module, const std::string& recordId, const std::string& fields,
                                const std::string& state = "TX", const std::string& subRecordId = "",
                                const std::string& extra = "")
    {
        return R"({"module":")" + module + R"(","selectedRecordId":")" + recordId + R"(","stateAbbreviation":")" +
            state + R"(","edits":{"selectedRecord":{"recordId":")" + recordId + "\"" +
            (subRecordId.empty() ? "" : R"(,"subRecordId":")" + subRecordId + "\"") + "}" +
            (fields.empty() ? "" : "," + fields) + "}" + extra + "}";
    }

    // Opens the record page, which gives a facility its required child rows.
    void OpenRecord(const std::string& module, const std::string& recordId)
    {
        GenericTreeElement actions = Ajax(
            "GetRecordDetails",
            R"({"module":")" + module + R"(","validationProblemIndex":-1,"selectedRecord":{"recordId":")" + recordId +
                R"("},"relation":"","parentModuleToSetFoundSet":"","parentRecordIdToSetFoundSet":"","forceViewStackPush":1})");
        ASSERT_TRUE(HasAction(actions, "record-details")) << actions.GetAsJson();
    }

    // Lists every record of the module and selects them all.
    void SelectAll(const std::string& module)
    {
        GenericTreeElement found = Ajax("Search",
                                        R"({"name":"","module":")" + module +
                                            R"(","searchFields":[],"options":"","viewStackSearchMode":"new"})");
        ASSERT_TRUE(HasAction(found, "search-results")) << found.GetAsJson();
        GenericTreeElement selected = Ajax(
            "ListRowsSelected",
            R"({"module":")" + module + R"(","pageNumber":0,"pageSize":100,"selections":[],"action":"Select All"})");
        ASSERT_TRUE(HasAction(selected, "list-page-selected-records")) << selected.GetAsJson();
    }

    GenericTreeElement Apply(const std::string& module, const std::string& field, const std::string& value,
                             const std::string& func = "replace")
    {
        return Ajax("ApplyMultiEditValue",
                    R"({"module":")" + module + R"(","fieldName":")" + field + R"(","value":")" + value +
                        R"(","func":")" + func + "\"}");
    }
};

}  // namespace editing
