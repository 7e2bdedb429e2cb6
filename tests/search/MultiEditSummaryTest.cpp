// MultiEditSummaryTest.cpp
//
// The summary for editing many records, in process on a fresh database: the
// one-pass read of a large set and the read by identifiers of a small one
// count the same, chosen records without a state-field row count as empty
// rows, and the top-20 choice keeps ties in byte order.
#include <gtest/gtest.h>

#include "support/DatabaseFixture.h"
#include "app/InvoraApplication.h"
#include "search/Search.h"
#include "support/Seed.h"

namespace {

using Summary = Search::MultiEditFieldSummary;

const Summary* Find(const std::vector<Summary>& summaries, const std::string& module, const std::string& field)
{
    for (const Summary& summary : summaries)
        if (summary.module == module && summary.field == field)
            return &summary;
    return nullptr;
}

class MultiEditSummaryInProcess : public DatabaseFixture {
protected:
    void TearDown() override
    {
        gQVF._listedFacilities.clear();
        gQVF._listedChemicals.clear();
        DatabaseFixture::TearDown();
    }
};

TEST_F(MultiEditSummaryInProcess, LargeAndSmallSetsCountAlike)
{
    // More chemicals than are read by identifier, so the whole table is read once.
    seed::Facility(db, "F1", "IA");
    Exec("BEGIN");
    std::set<std::string> all;
    std::set<std::string> few;
    for (int i = 0; i < 2100; ++i) {
        const std::string id = "C" + std::to_string(i);
        EpcraChemical chemical;
        chemical.parentRecordId = "F1";
        chemical.recordId = id;
        chemical.chemName = "Name " + std::to_string(i % 3);
        chemical.maxAmount = i % 2 ? 1.5 : EMPTY_NUMERIC_VALUE;
        chemical.hazards[3] = i % 4 == 0;
        seed::Store(db, chemical);
        if (i < 2050)
            all.insert(id);
        if (i < 6)
            few.insert(id);
    }
    Exec("COMMIT");
    std::vector<Summary> large;
    std::vector<Summary> small;
    std::set<std::string> states;
    ASSERT_EQ(Search::GetMultiEditRecordsSummary(nullptr, "chemicals", "", all, large, states), "ok");
    ASSERT_EQ(Search::GetMultiEditRecordsSummary(nullptr, "chemicals", "", few, small, states), "ok");
    ASSERT_EQ(large.size(), 41u);
    ASSERT_EQ(small.size(), 41u);
    EXPECT_EQ(Find(large, "chemicals", "chemName")->valueCounts,
              (std::map<std::string, int32_t>{{"Name 0", 684}, {"Name 1", 683}, {"Name 2", 683}}));
    EXPECT_EQ(Find(small, "chemicals", "chemName")->valueCounts,
              (std::map<std::string, int32_t>{{"Name 0", 2}, {"Name 1", 2}, {"Name 2", 2}}));
    EXPECT_EQ(Find(large, "chemicals", "maxAmount")->valueCounts,
              (std::map<std::string, int32_t>{{"-1000000", 1025}, {"1.5", 1025}}));
    EXPECT_EQ(Find(small, "chemicals", "Self-reactive")->valueCounts,
              (std::map<std::string, int32_t>{{"0", 4}, {"1", 2}}));
    EXPECT_EQ(Find(small, "chemicals", "ehs")->valueCounts, (std::map<std::string, int32_t>{{"-1", 6}}));
}

// Stored values the pages never write (NULL, out-of-range numbers, texts in
// number columns) count as the record classes read them, in the pass over a
// whole table and in the read by identifiers alike.
TEST_F(MultiEditSummaryInProcess, OddStoredValuesCountAsRecordsReadThem)
{
    struct Case {
        const char* module;
        const char* column;
        const char* stored;  // SQL literal
        const char* field;
        const char* counted;
    };
    const Case cases[] = {
        {"chemicals", "ehs", "NULL", "ehs", "-1"},
        {"chemicals", "ehs", "300", "ehs", "44"},
        {"chemicals", "ehs", "-7", "ehs", "-1"},
        {"chemicals", "pure", "2", "pure", "0"},
        {"chemicals", "pure", "NULL", "pure", "0"},
        {"chemicals", "pure", "'1'", "pure", "1"},
        {"chemicals", "daysOnSite", "NULL", "daysOnSite", "-1000000"},
        {"chemicals", "daysOnSite", "-5", "daysOnSite", "-1000000"},
        {"chemicals", "daysOnSite", "0", "daysOnSite", "0"},
        {"chemicals", "daysOnSite", "'12'", "daysOnSite", "12"},
        {"chemicals", "maxAmount", "NULL", "maxAmount", "-1000000"},
        {"chemicals", "maxAmount", "0", "maxAmount", "0"},
        {"chemicals", "maxAmount", "2.25", "maxAmount", "2.25"},
        {"chemicals", "chemName", "NULL", "chemName", ""},
        {"chemicals", "hazardExplosive", "1", "Explosive", "1"},
        {"facilities", "manned", "NULL", "manned", "-1"},
        {"facilities", "maxNumOccupants", "0", "maxNumOccupants", "0"},
        {"facilities", "feesTotal", "NULL", "feesTotal", "-1000000"},
        {"facilities", "latitude", "41.5", "latitude", "41.5"},
        {"facilities", "facilityInfoSameAsLastYear", "7", "facilityInfoSameAsLastYear", "0"},
        {"facilities", "county", "NULL", "county", ""},
    };
    seed::Facility(db, "F1", "IA");
    EpcraChemical chemical;
    chemical.parentRecordId = "F1";
    chemical.recordId = "C1";
    seed::Store(db, chemical);
    // Enough other identifiers for the pass over the whole table.
    std::set<std::string> many;
    for (int i = 0; i < 2100; ++i)
        many.insert("absent " + std::to_string(i));
    for (const Case& c : cases) {
        const std::string id = std::string(c.module) == "chemicals" ? "C1" : "F1";
        Exec(std::string("UPDATE ") + c.module + " SET " + c.column + " = " + c.stored + " WHERE recordId = '" + id +
             "'");
        std::set<std::string> withMany = many;
        withMany.insert(id);
        for (const std::set<std::string>& ids : {withMany, std::set<std::string>{id}}) {
            std::vector<Summary> summaries;
            std::set<std::string> states;
            ASSERT_EQ(Search::GetMultiEditRecordsSummary(nullptr, c.module, "csv", ids, summaries, states), "ok");
            const Summary* summary = Find(summaries, c.module, c.field);
            ASSERT_NE(summary, nullptr) << c.field;
            EXPECT_EQ(summary->valueCounts, (std::map<std::string, int32_t>{{c.counted, 1}}))
                << c.module << "." << c.column << " = " << c.stored << ", " << ids.size() << " chosen";
        }
    }
}

TEST_F(MultiEditSummaryInProcess, ChosenRecordsWithoutStateFieldRowsCountAsEmpty)
{
    for (const char* id : {"F1", "F2", "F3"}) {
        seed::Facility(db, id, "TX");
        gQVF._listedFacilities.emplace_back(id, true);
    }
    EpcraStateFieldsFacilities fields;
    fields.parentRecordId = "F1";
    fields.state = "TX";
    fields.textValues[0] = "answer";
    fields.boolValues[0] = 1;
    seed::Store(db, fields);
    fields.parentRecordId = "F2";
    fields.textValues[0] = "";
    fields.boolValues[0] = 0;
    seed::Store(db, fields);

    std::vector<Summary> summaries;
    std::set<std::string> states;
    ASSERT_EQ(Search::GetMultiEditRecordsSummary(nullptr, "facilities", "", {"F1", "F2", "F3"}, summaries, states),
              "ok");
    EXPECT_EQ(states, std::set<std::string>{"TX"});
    ASSERT_EQ(summaries.size(), 65u);
    EXPECT_EQ(Find(summaries, "state", "text01")->valueCounts,
              (std::map<std::string, int32_t>{{"", 2}, {"answer", 1}}));
    EXPECT_EQ(Find(summaries, "state", "bool01")->valueCounts,
              (std::map<std::string, int32_t>{{"-1000000", 1}, {"0", 1}, {"1", 1}}));
    EXPECT_EQ(Find(summaries, "state", "number10")->valueCounts, (std::map<std::string, int32_t>{{"-1000000", 3}}));

    // Another export, or facilities of two states: no state fields.
    summaries.clear();
    ASSERT_EQ(Search::GetMultiEditRecordsSummary(nullptr, "facilities", "csv", {"F1"}, summaries, states), "ok");
    EXPECT_EQ(summaries.size(), 25u);
    seed::Facility(db, "F4", "IA");
    gQVF._listedFacilities.emplace_back("F4", true);
    Cache::ClearCachesRelatedToModule("");
    summaries.clear();
    states.clear();
    ASSERT_EQ(Search::GetMultiEditRecordsSummary(nullptr, "facilities", "", {"F1", "F4"}, summaries, states), "ok");
    EXPECT_EQ(states, (std::set<std::string>{"IA", "TX"}));
    EXPECT_EQ(summaries.size(), 25u);
}

TEST(MultiEditFieldSummary, TopTwentyKeepsTiesInByteOrder)
{
    Summary summary("contacts", "title");
    for (int i = 0; i < 25; ++i)
        summary.valueCounts[std::to_string(i)] = 1;
    summary.valueCounts["B"] = 1;
    summary.valueCounts["a"] = 1;
    summary.valueCounts["9"] = 3;
    GenericTreeElement json;
    summary.GetAsJson(json);
    EXPECT_EQ(json.O("numUniqueValues").GetAsInteger(), 27);
    const GenericTreeElement& values = json.O("mostFrequentValues");
    ASSERT_EQ(values.GetArraySize(), 20);
    std::vector<std::string> shown;
    for (int i = 0; i < values.GetArraySize(); ++i)
        shown.push_back(values.GetArrayElement(i).O("value").GetAsString(false));
    EXPECT_EQ(shown, (std::vector<std::string>{"9",  "0",  "1",  "10", "11", "12", "13", "14", "15", "16",
                                               "17", "18", "19", "2",  "20", "21", "22", "23", "24", "3"}));
    EXPECT_EQ(values.GetArrayElement(0).O("count").GetAsInteger(), 3);
}

TEST(PotentialAssociatedRecords, WordsMatchDisplayColumnsOnly)
{
    const std::vector<std::vector<std::string>> rows = {
        {"ID-1", "Lee", "Ann", "Manager", "Billing, Submitter"},
        {"ID-2", "Müller", "Jörg", "", "Other"},
        {"ID-3", "Lee", "Bob", "Clerk", "Other"},
    };
    const struct {
        const char* text;
        int matching;
    } cases[] = {
        {"", 3},       {"  ", 3},        {"lee", 2},  {"LEE ann", 1}, {"lee  bob", 1},
        {"muller", 1}, {"submitter", 1}, {"id-1", 0}, {"lee zed", 0},
    };
    for (const auto& c : cases) {
        GenericTreeElement records(GENERIC_TREE_ARRAY);
        EXPECT_EQ(Search::SearchPotentialAssociatedRecords(rows, c.text, records), c.matching) << '"' << c.text << '"';
        EXPECT_EQ(records.GetArraySize(), c.matching) << c.text;
    }
}

}  // namespace
