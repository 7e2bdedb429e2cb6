// ReadOperationsFixture.h
//
// A server started on a seeded data.db3 for the black-box tests of the read
// operations: two Texas facilities with chemicals and contacts, a bare Iowa
// facility without any child rows, a contact with phones linked to two
// facilities, and 150 unlinked "Cand" contacts for the link chooser.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <Poco/Path.h>

#include "database/DatabaseManager.h"
#include "support/RunningServer.h"
#include "validation/RevalidationSeed.h"

namespace readops {

constexpr int kCandidateContacts = 150;

inline void StoreChemical(sqlite3* db, const std::string& facilityId, const std::string& id, const std::string& name,
                          bool withLocation, bool ehs = false)
{
    EpcraChemical chemical;
    chemical.parentRecordId = facilityId;
    chemical.recordId = id;
    chemical.chemName = name;
    chemical.casNumber = "7732-18-5";
    chemical.ehs = ehs ? 1 : 0;
    chemical.pure = true;
    chemical.liquid = true;
    chemical.maxAmount = 1000;
    chemical.maxAmountCode = "04";
    chemical.aveAmount = 500;
    chemical.aveAmountCode = "03";
    chemical.daysOnSite = 365;
    chemical.maxAmtLargestContainer = 500;
    chemical.hazards[0] = true;
    seed::Store(db, chemical);
    if (!withLocation)
        return;
    EpcraStorageLocation location;
    location.parentRecordId = id;
    location.recordId = id + "-location";
    location.locationDescription = "Tank farm";
    location.storageType = "Above ground tank";
    location.pressure = "Ambient pressure";
    location.temperature = "Ambient temperature";
    seed::Store(db, location);
}

inline void StoreNamedContact(sqlite3* db, const std::string& id, const std::string& lastName,
                              const std::string& firstName)
{
    EpcraContact contact;
    contact.recordId = id;
    contact.lastName = lastName;
    contact.firstName = firstName;
    contact.contactTypes = {"Other"};
    seed::Store(db, contact);
}

inline void SeedReadOperationsDatabase(const std::string& path, const std::string& dataFolder)
{
    sqlite3* db = nullptr;
    Poco::Path file(path);
    ASSERT_EQ(gDB.OpenDatabase(file, &db, DatabaseManager::RecordIdIndexes), "ok");
    // Facility with three chemicals; the second has no storage location,
    // which is an error the facility reports as its own.
    seed::Facility(db, "F-TX", "TX");
    seed::FacilityIdentifier(db, "F-TX", "Dun & Bradstreet", "123456789");
    seed::FacilityIdentifier(db, "F-TX", "naics", "111110");
    seed::RequiredContacts(db, "F-TX");
    StoreChemical(db, "F-TX", "F-TX-c1", "Water", true);
    StoreChemical(db, "F-TX", "F-TX-c2", "Water", false);
    StoreChemical(db, "F-TX", "F-TX-c3", "Water", true);
    seed::Facility(db, "F-TX2", "TX");
    StoreChemical(db, "F-TX2", "F-TX2-c1", "Acetone", true);
    seed::Facility(db, "F-BARE", "IA");
    // A contact of two facilities, with two phones.
    seed::Contact(db, "C-shared", {"Emergency Contact", "Billing"});
    seed::Link(db, "C-shared", "F-TX");
    seed::Link(db, "C-shared", "F-TX2");
    for (int i = 0; i < kCandidateContacts; ++i) {
        char id[32];
        std::snprintf(id, sizeof id, "Cand-%03d", i);
        StoreNamedContact(db, id, id, i % 2 ? "Émile" : "Zoe");
    }
    // An imported facility and chemical, each with its own import stamp.
    ASSERT_EQ(
        sqlite3_exec(db,
                     "UPDATE Facilities SET importDateTime = '2024-03-01 10:00:00.000' WHERE recordId = 'F-TX2';"
                     "UPDATE Chemicals SET importDateTime = '2023-01-01 09:00:00.000' WHERE recordId = 'F-TX2-c1';"
                     "UPDATE Chemicals SET importDateTime = '2023-01-01 09:00:00.000' WHERE recordId = 'F-TX-c1';",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    gDB.CloseDatabase(&db);
}

// The JSON text as the server's writer spells it, for exact comparisons.
inline std::string Json(const std::string& text)
{
    GenericTreeElement node;
    if (!text.empty() && text[0] == '[')
        node.ParseJsonStringToArray(text);
    else
        node.ParseJsonStringToObject(text);
    return node.GetAsJson();
}

inline std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string QueryText(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    std::string value = "no row";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return "cannot open";
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        value = sqlite3_column_text(stmt, 0) ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)) : "NULL";
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return value;
}

// The started server on the seeded database.
class ReadOperationsServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.PrepareSharedDataFolder();
        dataFile = server.SharedDataFolder() + "/data.db3";
        SeedReadOperationsDatabase(dataFile, server.SharedDataFolder());
        ASSERT_TRUE(server.Start()) << server.Console();
    }

    GenericTreeElement Ajax(const std::string& operation, const std::string& body = "{ }")
    {
        return server.Ajax(operation, body);
    }

    // The single action of a reply, which must have that name.
    GenericTreeElement Only(const GenericTreeElement& actions, const std::string& name)
    {
        EXPECT_EQ(ActionNames(actions), std::vector<std::string>{name}) << actions.GetAsJson();
        return FindAction(actions, name);
    }

    std::string Query(const std::string& sql) { return QueryText(dataFile, sql); }

    // The body of "GetRecordDetails".
    static std::string DetailsBody(const std::string& module, const std::string& recordId, int problemIndex = -1,
                                   const std::string& relation = "", const std::string& parentModule = "",
                                   const std::string& parentRecordId = "")
    {
        return "{\"module\": \"" + module + "\", \"validationProblemIndex\": " + std::to_string(problemIndex) +
            ", \"selectedRecord\": {\"recordId\": \"" + recordId + "\"}, \"relation\": \"" + relation +
            "\", \"parentModuleToSetFoundSet\": \"" + parentModule + "\", \"parentRecordIdToSetFoundSet\": \"" +
            parentRecordId + "\", \"forceViewStackPush\": 1}";
    }

    // The "details" object of a "GetRecordDetails" that must succeed.
    GenericTreeElement Details(const std::string& module, const std::string& recordId, int problemIndex = -1,
                               const std::string& relation = "", const std::string& parentModule = "",
                               const std::string& parentRecordId = "")
    {
        GenericTreeElement actions = Ajax(
            "GetRecordDetails", DetailsBody(module, recordId, problemIndex, relation, parentModule, parentRecordId));
        GenericTreeElement action = Only(actions, "record-details");
        return action.IsNull() ? action : action.O("details");
    }

    ServerProcess server;
    std::string dataFile;
};

}  // namespace readops
