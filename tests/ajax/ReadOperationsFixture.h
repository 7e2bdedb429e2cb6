// ReadOperationsFixture.h
//
// A server started on a seeded data.db3 for the black-box tests of the read
// operations: two Texas facilities with chemicals and contacts, a bare Iowa
// facility without any child rows, a contact with phones linked to two
// facilities, and 150 unlinked "Cand" contacts for the link chooser.
#pragma once

#include <cstdio>
#include <string>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "support/SeededServer.h"

namespace readops {

constexpr int kCandidateContacts = 150;

inline void SeedReadOperationsDatabase(sqlite3* db)
{
    // Facility with three chemicals; the second has no storage location,
    // which is an error the facility reports as its own.
    seed::Facility(db, "F-TX", "TX");
    seed::FacilityIdentifier(db, "F-TX", "Dun & Bradstreet", "123456789");
    seed::FacilityIdentifier(db, "F-TX", "naics", "111110");
    seed::RequiredContacts(db, "F-TX");
    seed::Chemical(db, "F-TX", "F-TX-c1", true);
    seed::Chemical(db, "F-TX", "F-TX-c2", false);
    seed::Chemical(db, "F-TX", "F-TX-c3", true);
    seed::Facility(db, "F-TX2", "TX");
    seed::Chemical(db, "F-TX2", "F-TX2-c1", true, "Acetone");
    seed::Facility(db, "F-BARE", "IA");
    // A contact of two facilities, with two phones.
    seed::Contact(db, "C-shared", {"Emergency Contact", "Billing"});
    seed::Link(db, "C-shared", "F-TX");
    seed::Link(db, "C-shared", "F-TX2");
    for (int i = 0; i < kCandidateContacts; ++i) {
        char id[32];
        std::snprintf(id, sizeof id, "Cand-%03d", i);
        seed::NamedContact(db, id, id, i % 2 ? "Émile" : "Zoe");
    }
    // An imported facility and chemical, each with its own import stamp.
    ASSERT_EQ(
        sqlite3_exec(db,
                     "UPDATE Facilities SET importDateTime = '2024-03-01 10:00:00.000' WHERE recordId = 'F-TX2';"
                     "UPDATE Chemicals SET importDateTime = '2023-01-01 09:00:00.000' WHERE recordId = 'F-TX2-c1';"
                     "UPDATE Chemicals SET importDateTime = '2023-01-01 09:00:00.000' WHERE recordId = 'F-TX-c1';",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
}

// The started server on the seeded database.
class ReadOperationsServer : public SeededServer {
protected:
    void SetUp() override
    {
        PrepareDataFolder();
        SeedData(SeedReadOperationsDatabase);
        StartServer();
    }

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
};

}  // namespace readops
