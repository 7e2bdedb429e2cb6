// CacheTest.cpp
//
// The relationship and record-count cache answered from a seeded database:
// facility states in capitals, contacts and facilities joined by links,
// orphan contacts, chemicals of a facility, each also for an id asked in
// other case than stored, ids that links spell two ways, and which clears
// drop what.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "database/Cache.h"
#include "support/DatabaseFixture.h"

class CacheTest : public DatabaseFixture {
protected:
    void SetUp() override
    {
        DatabaseFixture::SetUp();
        Exec("INSERT INTO Facilities (recordId, streetAddressState) VALUES ('F1', 'de'), "
             "('F2', 'NV'), ('F3', NULL)");
        Exec("INSERT INTO Contacts (recordId) VALUES ('K1'), ('K2'), ('K3')");
        Exec("INSERT INTO ContactLinks (linkId, contactRecordId, facilityRecordId) VALUES "
             "('L1', 'K1', 'F1'), ('L2', 'K1', 'F1'), ('L3', 'K1', 'F2'), ('L4', 'K2', 'F2'), "
             "('L5', NULL, 'F3')");
        Exec("INSERT INTO Chemicals (recordId, parentRecordId) VALUES ('C1', 'F1'), ('C2', 'F1'), "
             "('C3', NULL)");
    }

    // The ids a set of the cache holds, in byte order.
    template <class Ids>
    static std::set<std::string> Set(const Ids* ids)
    {
        return ids ? std::set<std::string>(ids->begin(), ids->end()) : std::set<std::string>{};
    }
};

TEST_F(CacheTest, AnswersFromSeededRows)
{
    using Ids = std::set<std::string>;
    EXPECT_EQ(Cache::GetFacilityState(nullptr, "F1"), "DE");
    EXPECT_EQ(Cache::GetFacilityState(nullptr, "F3"), "");
    EXPECT_EQ(Set(Cache::GetFacilitiesForContact(nullptr, "K1")), (Ids{"F1", "F2"}));
    EXPECT_EQ(Cache::GetFacilitiesForContact(nullptr, "K3"), nullptr);
    EXPECT_EQ(Set(Cache::GetContactsForFacility(nullptr, "F2")), (Ids{"K1", "K2"}));
    EXPECT_EQ(Cache::GetContactsForFacility(nullptr, "F3"), nullptr);  // its link has no contact

    Ids states;
    Cache::GetContactStates(nullptr, "K1", states);
    EXPECT_EQ(states, (Ids{"DE", "NV"}));
    std::map<std::string, std::vector<std::string>> byState;
    Cache::GroupFacilitiesByState(nullptr, *Cache::GetFacilitiesForContact(nullptr, "K1"), byState);
    EXPECT_EQ(byState, (std::map<std::string, std::vector<std::string>>{{"DE", {"F1"}}, {"NV", {"F2"}}}));

    Ids orphans;
    Cache::GetOrphanContacts(nullptr, orphans);
    EXPECT_EQ(orphans, Ids{"K3"});
    EXPECT_EQ(Cache::GetNumOrphanContacts(nullptr), 1);

    EXPECT_EQ(Set(Cache::GetChemicalsForFacility(nullptr, "F1")), (Ids{"C1", "C2"}));
    EXPECT_EQ(Cache::GetParentFacilityIdForChemical(nullptr, "C2"), "F1");
    EXPECT_EQ(Cache::GetParentFacilityIdForChemical(nullptr, "C3"), "");
}

// Each question asked first after a clear fills the maps it needs and is
// answered as it is once they are filled.
TEST_F(CacheTest, EachQuestionIsAnsweredAlikeFromAnEmptyCache)
{
    using Ids = std::set<std::string>;
    const struct {
        const char* question;
        std::function<Ids()> ask;
        Ids expected;
    } cases[] = {
        {"GetFacilityState", [] { return Ids{Cache::GetFacilityState(nullptr, "F1")}; }, {"DE"}},
        {"GetFacilitiesForContact", [] { return Set(Cache::GetFacilitiesForContact(nullptr, "K1")); }, {"F1", "F2"}},
        {"GroupFacilitiesByState",
         [] {
             std::map<std::string, std::vector<std::string>> byState;
             if (const LinkedIds* facilities = Cache::GetFacilitiesForContact(nullptr, "K1"))
                 Cache::GroupFacilitiesByState(nullptr, *facilities, byState);
             return Ids(byState["NV"].begin(), byState["NV"].end());
         },
         {"F2"}},
        {"GetContactStates",
         [] {
             Ids states;
             Cache::GetContactStates(nullptr, "K1", states);
             return states;
         },
         {"DE", "NV"}},
        {"GetContactsForFacility", [] { return Set(Cache::GetContactsForFacility(nullptr, "F2")); }, {"K1", "K2"}},
        {"GetOrphanContacts",
         [] {
             Ids orphans;
             Cache::GetOrphanContacts(nullptr, orphans);
             return orphans;
         },
         {"K3"}},
        {"GetNumOrphanContacts", [] { return Ids{std::to_string(Cache::GetNumOrphanContacts(nullptr))}; }, {"1"}},
        {"GetChemicalsForFacility", [] { return Set(Cache::GetChemicalsForFacility(nullptr, "F1")); }, {"C1", "C2"}},
        {"GetParentFacilityIdForChemical",
         [] { return Ids{Cache::GetParentFacilityIdForChemical(nullptr, "C2")}; },
         {"F1"}},
        // An id in other case than stored names the stored record, as the
        // id columns compare ids.
        {"GetFacilityState of an id in small letters",
         [] { return Ids{Cache::GetFacilityState(nullptr, "f1")}; },
         {"DE"}},
        {"GetFacilitiesForContact of an id in small letters",
         [] { return Set(Cache::GetFacilitiesForContact(nullptr, "k1")); },
         {"F1", "F2"}},
        {"GetContactsForFacility of an id in small letters",
         [] { return Set(Cache::GetContactsForFacility(nullptr, "f2")); },
         {"K1", "K2"}},
        {"GetChemicalsForFacility of an id in small letters",
         [] { return Set(Cache::GetChemicalsForFacility(nullptr, "f1")); },
         {"C1", "C2"}},
        {"GetParentFacilityIdForChemical of an id in small letters",
         [] { return Ids{Cache::GetParentFacilityIdForChemical(nullptr, "c2")}; },
         {"F1"}},
    };
    for (const auto& c : cases) {
        Cache::ClearCachesRelatedToModule("");
        EXPECT_EQ(c.ask(), c.expected) << c.question << ", asked first";
        EXPECT_EQ(c.ask(), c.expected) << c.question << ", asked again";
    }
}

// Links that name one id in two spellings: the cache holds the id once,
// spelled as the smallest of them whatever order the links were stored in,
// finds it by either, and counts each spelling once. Chemicals are listed by
// their own ids, so two whose ids differ only in case are two.
TEST_F(CacheTest, LinkedIdsHoldEachIdOnceAndCountItsSpellings)
{
    using Ids = std::set<std::string>;
    Exec("INSERT INTO ContactLinks (linkId, contactRecordId, facilityRecordId) VALUES "
         "('L6', 'K2', 'f1'), ('L7', 'k2', 'F1'), ('L8', 'K2', 'f1'), ('L9', 'K4', 'F_1'), ('L10', 'K4', 'FA')");
    Exec("INSERT INTO Chemicals (recordId, parentRecordId) VALUES ('c1', 'f1')");

    const LinkedIds* facilities = Cache::GetFacilitiesForContact(nullptr, "K2");
    ASSERT_NE(facilities, nullptr);
    EXPECT_EQ(Set(facilities), (Ids{"F1", "F2"}));
    EXPECT_TRUE(facilities->Contains("f1"));
    EXPECT_FALSE(facilities->Contains("F3"));
    EXPECT_EQ(facilities->SpellingCount(), 3u);
    Ids spellings;
    facilities->ForEachSpelling([&](const std::string& id) { EXPECT_TRUE(spellings.insert(id).second) << id; });
    EXPECT_EQ(spellings, (Ids{"F1", "F2", "f1"}));

    const LinkedIds* contacts = Cache::GetContactsForFacility(nullptr, "F1");
    ASSERT_NE(contacts, nullptr);
    EXPECT_EQ(Set(contacts), (Ids{"K1", "K2"}));
    EXPECT_EQ(contacts->SpellingCount(), 3u);  // K1, K2 and k2

    // "_" sorts after the capitals byte for byte but before the small
    // letters the id columns compare by.
    const LinkedIds* ordered = Cache::GetFacilitiesForContact(nullptr, "K4");
    ASSERT_NE(ordered, nullptr);
    EXPECT_EQ(std::vector<std::string>(ordered->begin(), ordered->end()), (std::vector<std::string>{"F_1", "FA"}));
    EXPECT_EQ(ordered->InByteOrder(), (std::vector<std::string>{"FA", "F_1"}));

    EXPECT_EQ(Set(Cache::GetChemicalsForFacility(nullptr, "F1")), (Ids{"C1", "C2", "c1"}));
}

TEST_F(CacheTest, ClearsDropOnlyTheirMaps)
{
    int count = 0;
    ASSERT_EQ(Cache::GetRecordCount(nullptr, "chemicals", &count), "ok");
    EXPECT_EQ(count, 3);
    ASSERT_EQ(Cache::GetRecordCount(nullptr, "Contacts", &count), "ok");
    EXPECT_EQ(Cache::GetParentFacilityIdForChemical(nullptr, "C1"), "F1");
    EXPECT_EQ(Cache::GetFacilityState(nullptr, "F2"), "NV");

    // Rows change behind the cache; only what a clear drops is read again.
    Exec("UPDATE Chemicals SET parentRecordId = 'F2' WHERE recordId = 'C1'");
    Exec("UPDATE Facilities SET streetAddressState = 'UT' WHERE recordId = 'F2'");
    Exec("INSERT INTO Chemicals (recordId, parentRecordId) VALUES ('C4', 'F2')");
    Cache::ClearCachesRelatedToModule("Facilities");  // not a module name: nothing
    Cache::ClearCachesRelatedToModule("phones");
    EXPECT_EQ(Cache::GetFacilityState(nullptr, "F2"), "NV");
    Cache::ClearCachesRelatedToModule("contacts");
    EXPECT_EQ(Cache::GetFacilityState(nullptr, "F2"), "UT");
    EXPECT_EQ(Cache::GetParentFacilityIdForChemical(nullptr, "C1"), "F1");  // chemical maps kept
    EXPECT_EQ(Cache::GetCachedRecordCount("chemicals"), 3);                 // count still valid
    EXPECT_EQ(Cache::GetCachedRecordCount("contacts"), -1);
    Cache::ClearCachesRelatedToModule("chemicals");
    EXPECT_EQ(Cache::GetParentFacilityIdForChemical(nullptr, "C1"), "F2");
    ASSERT_EQ(Cache::GetRecordCount(nullptr, "chemicals", &count), "ok");
    EXPECT_EQ(count, 4);

    Cache::InvalidateRecordCount("CHEMICALS");
    EXPECT_EQ(Cache::GetCachedRecordCount("Chemicals"), -1);
    EXPECT_NE(Cache::GetRecordCount(nullptr, "NoSuchTable", &count), "ok");
    EXPECT_EQ(count, 4);
}

TEST_F(CacheTest, EachConnectionIsAnsweredFromItsOwnRows)
{
    // A second database (as the import's staging one) with other content
    // under the same identifiers.
    sqlite3* staging = nullptr;
    ASSERT_EQ(Open("import.db3", &staging, DatabaseManager::NoIndexes), "ok");
    Exec("INSERT INTO Facilities (recordId, streetAddressState) VALUES ('F1', 'ut')", staging);
    Exec("INSERT INTO Contacts (recordId) VALUES ('K1')", staging);
    Exec("INSERT INTO ContactLinks (linkId, contactRecordId, facilityRecordId) VALUES ('L9', 'K1', 'F9')", staging);
    Exec("INSERT INTO Chemicals (recordId, parentRecordId) VALUES ('C1', 'F9')", staging);

    using Ids = std::set<std::string>;
    int mainCount = 0, stagingCount = 0;
    // Whichever connection asks first, each gets its own answer.
    EXPECT_EQ(Cache::GetFacilityState(nullptr, "F1"), "DE");
    EXPECT_EQ(Cache::GetFacilityState(staging, "F1"), "UT");
    EXPECT_EQ(Set(Cache::GetFacilitiesForContact(staging, "K1")), Ids{"F9"});
    EXPECT_EQ(Set(Cache::GetFacilitiesForContact(nullptr, "K1")), (Ids{"F1", "F2"}));
    EXPECT_EQ(Cache::GetNumOrphanContacts(staging), 0);
    EXPECT_EQ(Cache::GetNumOrphanContacts(nullptr), 1);
    EXPECT_EQ(Cache::GetParentFacilityIdForChemical(staging, "C1"), "F9");
    EXPECT_EQ(Cache::GetParentFacilityIdForChemical(db, "C1"), "F1");  // db is gDB's, as null
    ASSERT_EQ(Cache::GetRecordCount(staging, "Facilities", &stagingCount), "ok");
    ASSERT_EQ(Cache::GetRecordCount(nullptr, "Facilities", &mainCount), "ok");
    EXPECT_EQ(stagingCount, 1);
    EXPECT_EQ(mainCount, 3);

    // A change clears every connection's answers, since a file may be open
    // (or attached) on more than one.
    Exec("UPDATE Facilities SET streetAddressState = 'NV' WHERE recordId = 'F1'", staging);
    Cache::ClearCachesRelatedToModule("facilities");
    EXPECT_EQ(Cache::GetFacilityState(staging, "F1"), "NV");
    EXPECT_EQ(Cache::GetCachedRecordCount("facilities", staging), -1);
    EXPECT_EQ(Cache::GetCachedRecordCount("facilities"), -1);
    EXPECT_EQ(gDB.CloseDatabase(&staging), "ok");
}

// A contact's facilities grouped by state in one pass: the state as the
// contact rules read it (in capitals, trimmed), a facility without one or
// without a row in no group, a link's other spelling found as the stored
// facility; the groups are the contact's states.
TEST_F(CacheTest, FacilitiesGroupedByStateAreThoseOfEachStateOfTheContact)
{
    Exec("INSERT INTO Facilities (recordId, streetAddressState) VALUES ('F4', ' ri '), ('F5', 'De'), ('F6', '')");
    Exec("INSERT INTO ContactLinks (linkId, contactRecordId, facilityRecordId) VALUES "
         "('L6', 'K1', 'F4'), ('L7', 'K1', 'f5'), ('L8', 'K1', 'F6'), ('L9', 'K1', 'F9'), ('L10', 'K1', 'F3')");
    const LinkedIds* facilities = Cache::GetFacilitiesForContact(nullptr, "K1");
    ASSERT_NE(facilities, nullptr);
    std::map<std::string, std::vector<std::string>> byState;
    Cache::GroupFacilitiesByState(nullptr, *facilities, byState);
    EXPECT_EQ(byState,
              (std::map<std::string, std::vector<std::string>>{{"DE", {"F1", "f5"}}, {"NV", {"F2"}}, {"RI", {"F4"}}}));

    std::set<std::string> states;
    Cache::GetContactStates(nullptr, "K1", states);
    std::set<std::string> grouped;
    for (const auto& entry : byState)
        grouped.insert(entry.first);
    EXPECT_EQ(grouped, states);
}
