// RevalidationServerTest.cpp
//
// The whole-database revalidation driven over HTTP: a data.db3 seeded before
// the server starts and marked for revalidation, "RevalidateDatabaseIfRequired"
// posted, then the stored flags and the settings read back with plain SQLite.
#include <gtest/gtest.h>


#include "database/DatabaseManager.h"
#include "records/DatabaseSettingsRecord.h"
#include "support/RunningServer.h"
#include "support/Seed.h"

namespace {

// Returns the first column of the first row as text. It returns "no row" when the statement fails
// to prepare, yields no row, or the value is NULL, so a test comparing against a number fails
// visibly instead of crashing.
std::string QueryText(sqlite3* db, const std::string& sql)
{
    sqlite3_stmt* stmt = nullptr;
    std::string value = "no row";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW &&
        sqlite3_column_text(stmt, 0))
        value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    // Finalizing is also correct when prepare failed, because sqlite3_finalize accepts a null
    // statement.
    sqlite3_finalize(stmt);
    return value;
}

void SeedDatabase(sqlite3* db)
{
    seed::ContactFlagCases(db);
    // The Alaska facility gets its required contacts and a chemical with a location. The error bit
    // checked later therefore cannot come from a missing contact or location.
    seed::Facility(db, "F-AK", "AK");
    seed::RequiredContacts(db, "F-AK");
    seed::Chemical(db, "F-AK", "CHEM-AK", true);
    // Both Utah facilities store the same State ID value, 4242, which is the duplicate the test
    // expects to flag on each.
    for (const char* id : {"F-UT-1", "F-UT-2"}) {
        seed::Facility(db, id, "UT");
        seed::RequiredContacts(db, id);
        seed::Chemical(db, id, std::string(id) + "-chem", true);
        seed::FacilityIdentifier(db, id, "State ID", "4242");
    }
    DatabaseSettingsRecord settings;
    // The stored settings mark the database as needing revalidation, so the request below runs a
    // full pass instead of returning early.
    settings.type = "settings";
    settings.jsonTree.ParseJsonStringToObject("{\"databaseNeedsRevalidation\": true}");
    settings.Changed();
    ASSERT_EQ(settings.AddToDatabase(db), "ok");
}

// The file is seeded before Start, so the server opens a database that already holds every case.
TEST(RevalidationServer, RevalidateDatabaseIfRequiredStoresFlags)
{
    ServerProcess server;
    server.PrepareSharedDataFolder();
    const std::string dataFile = server.SharedDataFolder() + "/data.db3";
    seed::File(dataFile, SeedDatabase);
    ASSERT_TRUE(server.Start()) << server.Console();

    GenericTreeElement actions =
        server.Ajax("RevalidateDatabaseIfRequired", "{\"returnObjectToClient\": {\"tag\": 7}}");
    ASSERT_TRUE(HasAction(actions, "revalidated-database-if-required")) << actions.GetAsJson();
    EXPECT_EQ(FindAction(actions, "revalidated-database-if-required").O("returnObjectToClient").O("tag").GetAsInteger(),
              7);
    // The server is stopped before the file is opened read-only, so everything it wrote is in
    // place when the flags are read.
    server.Stop();

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(dataFile.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    auto flags = [&](const char* table, const char* id) {
        // The SQL is built by string concatenation; the table and id arguments are fixed literals
        // in this test.
        return QueryText(db, std::string("SELECT validationFlags FROM ") + table + " WHERE recordId = '" + id + "'");
    };
    EXPECT_EQ(flags("contacts", "C-clean"), "0");
    EXPECT_EQ(flags("contacts", "C-orphan"), "4");
    // 1028 is 1024 + 4, so the F-NH expectation requires both of the bits seen singly on the two
    // contacts above.
    EXPECT_EQ(flags("contacts", "C-error"), "1024");
    EXPECT_EQ(flags("facilities", "F-NH"), "1028");
    // Alaska needs a chemical carrier contact; Utah State IDs must differ.
    EXPECT_TRUE(std::stoi(flags("facilities", "F-AK")) & 1024);
    // Masking with 1024 only requires that bit; other bits may also be set.
    EXPECT_TRUE(std::stoi(flags("facilities", "F-UT-1")) & 1024);
    EXPECT_TRUE(std::stoi(flags("facilities", "F-UT-2")) & 1024);
    const std::string settings = QueryText(db, "SELECT json FROM Settings WHERE type = 'settings'");
    GenericTreeElement stored;
    stored.ParseJsonStringToObject(settings);
    ASSERT_TRUE(stored.HasObjectProperty("databaseNeedsRevalidation")) << settings;
    // After a successful pass, the mark must still be present but now false.
    EXPECT_FALSE(stored.O("databaseNeedsRevalidation").GetAsBoolean()) << settings;
    sqlite3_close(db);
}

// A pass that cannot store its flags fails: the reply says so and the mark
// stays set, so the next operation revalidates again.
TEST(RevalidationServer, FailedRevalidationKeepsTheMarkAndIsReported)
{
    ServerProcess server;
    server.PrepareSharedDataFolder();
    const std::string dataFile = server.SharedDataFolder() + "/data.db3";
    seed::File(dataFile, SeedDatabase);
    sqlite3* seeded = nullptr;
    ASSERT_EQ(sqlite3_open(dataFile.c_str(), &seeded), SQLITE_OK);
    // The trigger aborts every UPDATE on contacts with a fixed message. That makes the pass fail
    // when it stores contact flags, and the message is checked for in the reply.
    ASSERT_EQ(sqlite3_exec(seeded,
                           "CREATE TRIGGER refuseFlags BEFORE UPDATE ON contacts BEGIN "
                           "SELECT RAISE(ABORT, 'contacts are read-only'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(seeded);
    ASSERT_TRUE(server.Start()) << server.Console();

    GenericTreeElement actions =
        server.Ajax("RevalidateDatabaseIfRequired", "{\"returnObjectToClient\": {\"tag\": 8}}");
    EXPECT_FALSE(HasAction(actions, "revalidated-database-if-required")) << actions.GetAsJson();
    ASSERT_TRUE(HasAction(actions, "show-error")) << actions.GetAsJson();
    GenericTreeElement error = FindAction(actions, "show-error");
    const std::string message = error.O("message").GetAsString(false);
    // rfind with position 0 returns 0 only when the message starts with the prefix.
    EXPECT_EQ(message.rfind("RevalidateDatabaseIfRequired failed: ", 0), 0u) << message;
    EXPECT_NE(message.find("contacts are read-only"), std::string::npos) << message;
    EXPECT_TRUE(error.O("isInternalError").GetAsBoolean());
    EXPECT_EQ(error.O("returnObjectToClient").O("tag").GetAsInteger(), 8);
    // Asked again, it tries again rather than answering from a cleared mark.
    actions = server.Ajax("RevalidateDatabaseIfRequired");
    EXPECT_TRUE(HasAction(actions, "show-error")) << actions.GetAsJson();
    server.Stop();

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(dataFile.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    GenericTreeElement stored;
    stored.ParseJsonStringToObject(QueryText(db, "SELECT json FROM Settings WHERE type = 'settings'"));
    EXPECT_TRUE(stored.O("databaseNeedsRevalidation").GetAsBoolean()) << stored.GetAsJson();
    // The contacts' marking was rolled back as a whole.
    EXPECT_EQ(QueryText(db, "SELECT count(*) FROM contacts WHERE validationFlags IS NOT 0"), "0");
    sqlite3_close(db);
}

}  // namespace
