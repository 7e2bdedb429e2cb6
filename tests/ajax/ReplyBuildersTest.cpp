// ReplyBuildersTest.cpp
//
// The JSON values several replies share, in process: the record totals from
// the cached row counts (and a failed count), the saved searches, and the
// menu value counts in byte order.
#include <gtest/gtest.h>

#include "support/DatabaseFixture.h"
#include "app/InvoraApplication.h"
#include "support/Seed.h"

namespace {

class ReplyBuilders : public DatabaseFixture {};

TEST_F(ReplyBuilders, TotalRecordsComeFromTheCachedCounts)
{
    GenericTreeElement totals;
    ASSERT_EQ(gQVF.GetTotalRecordsAsJson(totals), "ok");
    EXPECT_EQ(totals.GetAsJson(), "{ \"chemicals\": 0, \"contacts\": 0, \"facilities\": 0 }");
    seed::Facility(db, "F1", "TX");
    seed::Contact(db, "C1", {"Other"});
    Cache::InvalidateRecordCount("");
    ASSERT_EQ(gQVF.GetTotalRecordsAsJson(totals), "ok");
    EXPECT_EQ(totals.GetAsJson(), "{ \"chemicals\": 0, \"contacts\": 1, \"facilities\": 1 }");

    // A count that fails stops the builder with its message.
    Cache::InvalidateRecordCount("");
    Exec("ALTER TABLE Contacts RENAME TO ContactsElsewhere");
    const std::string status = gQVF.GetTotalRecordsAsJson(totals);
    EXPECT_NE(status, "ok");
    EXPECT_EQ(totals.GetAsJson(), "{ \"facilities\": 1 }");
}

TEST_F(ReplyBuilders, SavedSearchesAndMenuValueCounts)
{
    GenericTreeElement searches;
    gQVF._savedSearches.clear();
    gQVF.GetSavedSearchesAsJson(searches);
    EXPECT_EQ(searches.GetType(), GENERIC_TREE_ARRAY);
    EXPECT_EQ(searches.GetArraySize(), 0);

    MenuValueCounts counts;
    counts.module = "facilities";
    counts.fieldName = "county";
    counts.values = {{"b", 1}, {"B", 2}, {"a", 3}};
    MenuValueCounts none;
    none.module = "phones";
    none.fieldName = "phoneType";
    GenericTreeElement out;
    gQVF.GetMenuValueCountsAsJson(out, {counts, none});
    EXPECT_EQ(out.GetAsJson(),
              "[ { \"fieldName\": \"county\", \"module\": \"facilities\", \"state\": \"\", \"values\": [ "
              "{ \"count\": 2, \"value\": \"B\" }, { \"count\": 3, \"value\": \"a\" }, { \"count\": 1, \"value\": "
              "\"b\" } ] }, "
              "{ \"fieldName\": \"phoneType\", \"module\": \"phones\", \"state\": \"\", \"values\": [ ] } ]");
}

}  // namespace
