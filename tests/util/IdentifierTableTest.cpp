// IdentifierTableTest.cpp
//
// The identifier sets and maps of an import: each text is found again after
// the table grew many times, equal texts are one entry, texts that differ
// only in length or case are separate, the empty text is a text like any
// other, and clear() leaves a table that can be filled again. The record-id
// tables take spellings that differ only in ASCII case for one entry, as the
// id columns compare, and keep the first spelling.
#include "util/IdentifierTable.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

#include "util/TextCompare.h"

namespace {

std::string IdOf(int n)
{
    return "CVVR2024" + std::to_string(n * 7919);
}

TEST(IdentifierTable, SetAgreesWithTheStandardSet)
{
    const struct {
        const char* text;
        bool added;
    } cases[] = {
        {"FAVR2024ABC", true}, {"FAVR2024ABC", false}, {"favr2024abc", true}, {"FAVR2024AB", true},
        {"", true},            {"", false},            {"FAVR2024ABC ", true},
    };
    IdentifierSet set;
    std::unordered_set<std::string> expected;
    for (const auto& c : cases) {
        const auto [kept, added] = set.insert(c.text);
        EXPECT_EQ(added, c.added) << '"' << c.text << '"';
        EXPECT_EQ(kept, c.text) << '"' << c.text << '"';
        expected.insert(c.text);
    }
    EXPECT_EQ(set.size(), expected.size());
    for (const std::string& text : expected)
        EXPECT_EQ(set.count(text), 1u) << '"' << text << '"';
    EXPECT_EQ(set.count("FAVR2024"), 0u);
}

TEST(IdentifierTable, EveryEntryIsFoundAfterTheTableGrew)
{
    constexpr int kCount = 100000;
    IdentifierMap map;
    for (int n = 0; n < kCount; ++n)
        ASSERT_TRUE(map.try_emplace(IdOf(n), std::to_string(n)).second) << IdOf(n);
    EXPECT_EQ(map.size(), static_cast<size_t>(kCount));
    for (int n = 0; n < kCount; ++n) {
        const IdentifierMap::Entry* entry = map.find(IdOf(n));
        ASSERT_NE(entry, nullptr) << IdOf(n);
        EXPECT_EQ(entry->first, IdOf(n));
        EXPECT_EQ(entry->second, std::to_string(n)) << IdOf(n);
    }
    EXPECT_EQ(map.find(IdOf(kCount)), nullptr);
    // The value of an entry is the first one given.
    const auto [entry, added] = map.try_emplace(IdOf(5), "other");
    EXPECT_FALSE(added);
    EXPECT_EQ(entry->second, "5");
}

TEST(IdentifierTable, ClearEmptiesAndTheTableFillsAgain)
{
    IdentifierSet set;
    const std::string longText(300000, 'x');  // longer than one block of texts
    for (const std::string& text : {std::string("a"), longText, std::string("b")})
        EXPECT_TRUE(set.insert(text).second);
    EXPECT_EQ(set.count(longText), 1u);
    set.clear();
    EXPECT_TRUE(set.empty());
    EXPECT_EQ(set.count("a"), 0u);
    EXPECT_EQ(set.count(longText), 0u);
    EXPECT_TRUE(set.insert("a").second);
    EXPECT_EQ(set.size(), 1u);
}

TEST(IdentifierTable, RecordIdTablesAgreeWithTheRecordIdLookup)
{
    const struct {
        const char* text;
        bool added;
        const char* kept;
    } cases[] = {
        {"FAVR2024abc", true, "FAVR2024abc"},
        {"favr2024ABC", false, "FAVR2024abc"},
        {"FAVR2024ABC", false, "FAVR2024abc"},
        {"FAVR2024AB", true, "FAVR2024AB"},
        // Bytes of 0x80 and above compare as they stand: only ASCII folds.
        {"F\xc3\x89", true, "F\xc3\x89"},
        {"f\xc3\xa9", true, "f\xc3\xa9"},
        {"f\xc3\x89", false, "F\xc3\x89"},
        // Letters only: '@' and '`' differ by the case bit, yet stay apart.
        {"@", true, "@"},
        {"`", true, "`"},
        {"", true, ""},
    };
    RecordIdTableSet set;
    RecordIdLookup expected;
    for (const auto& c : cases) {
        const auto [kept, added] = set.insert(c.text);
        EXPECT_EQ(added, c.added) << '"' << c.text << '"';
        EXPECT_EQ(kept, c.kept) << '"' << c.text << '"';
        EXPECT_EQ(added, expected.insert(c.text).second) << '"' << c.text << '"';
    }
    EXPECT_EQ(set.size(), expected.size());

    constexpr int kCount = 100000;
    RecordIdTableMap map;
    for (int n = 0; n < kCount; ++n)
        ASSERT_TRUE(map.try_emplace(IdOf(n), std::to_string(n)).second) << IdOf(n);
    for (int n = 0; n < kCount; ++n) {
        const RecordIdTableMap::Entry* entry = map.find(CopyStringToLower(IdOf(n)));
        ASSERT_NE(entry, nullptr) << IdOf(n);
        EXPECT_EQ(entry->first, IdOf(n));
        EXPECT_EQ(entry->second, std::to_string(n)) << IdOf(n);
    }
    EXPECT_FALSE(map.try_emplace(CopyStringToLower(IdOf(5)), "other").second);
    EXPECT_EQ(map.find("cvvr2024"), nullptr);
}

}  // namespace
