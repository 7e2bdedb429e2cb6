// ImportAutoCorrectMatchingTest.cpp
//
// Tolerant matching of values against the pick lists, its per-caller caches
// and the log of corrections and custom values that a flag file turns on.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/InvoraApplication.h"
#include "import/ImportAutoCorrectMatching.h"
#include "util/PickLists.h"
#include "support/TempFolder.h"

TEST(ImportAutoCorrectMatching, PhoneTypesAndCustomValues)
{
    // With clear true, a value matching no item becomes empty ("Satellite phone", "?", blanks),
    // and with false it is kept as typed. An empty value stays empty either way. Matching ignores
    // case, spaces and hyphens: "24 hour" gives "24-hour".
    const struct {
        const char* value;
        bool clear;
        const char* expected;
    } cases[] = {
        {"", false, ""},
        {"", true, ""},
        {"Work", true, "Work"},
        {"work", false, "Work"},
        {"MOBILE-CELL", false, "Mobile - Cell"},
        {"24 hour", false, "24-hour"},
        {"fax", false, "FAX"},
        {"Satellite phone", false, "Satellite phone"},
        {"Satellite phone", true, ""},
        {"   ", false, "   "},  // blanks are a value, not an empty one
        {"   ", true, ""},
        {"-", false, "-"},
        {"?", true, ""},
    };
    for (const auto& c : cases) {
        // A fresh cache per row, so no row relies on one filled by another.
        std::vector<std::string> cache;
        EXPECT_EQ(InvoraApplication::ImportAutoCorrectStringFromStandardMenuItems(
                      "phoneType", c.value, StandardMenuItems::PhoneType, cache, c.clear),
                  c.expected)
            << '"' << c.value << "\" clear " << c.clear;
    }
}

TEST(ImportAutoCorrectMatching, NonAsciiLettersAreDropped)
{
    std::vector<std::string> cache;
    // Simplifying lowercases the text and drops spaces and non-ASCII bytes. The two bytes of "í"
    // vanish, so the value matches no pressure item and is returned as typed.
    EXPECT_EQ(InvoraApplication::GetSimplifiedStringForImportAutoCorrect("Amb\xC3\xAD"
                                                                         "ent pressure"),
              "ambentpressure");
    EXPECT_EQ(InvoraApplication::ImportAutoCorrectStringFromStandardMenuItems("pressure",
                                                                              "Amb\xC3\xAD"
                                                                              "ent pressure",
                                                                              StandardMenuItems::Pressure, cache,
                                                                              false),
              "Amb\xC3\xAD"
              "ent pressure");
}

TEST(ImportAutoCorrectMatching, CacheFilledOnceOnFirstUse)
{
    std::vector<std::string> cache;
    ImportAutoCorrectLog noLog("");
    // An exact item needs no cache.
    MatchStandardMenuItem("phoneType", "Home", StandardMenuItems::PhoneType, cache, false, noLog);
    EXPECT_TRUE(cache.empty());
    // The first inexact value fills the cache with one simplified form per item, at the item's own
    // index, so index 3 holds "mobilecell".
    MatchStandardMenuItem("phoneType", "home", StandardMenuItems::PhoneType, cache, false, noLog);
    ASSERT_EQ(cache.size(), StandardMenuItems::PhoneType.size());
    EXPECT_EQ(cache[3], "mobilecell");
    // A cache once filled is the caller's: it is not rebuilt.
    cache[4] = "house";
    EXPECT_EQ(MatchStandardMenuItem("phoneType", "House", StandardMenuItems::PhoneType, cache, false, noLog), "Home");
    std::vector<std::string> other;
    EXPECT_EQ(MatchStandardMenuItem("phoneType", "House", StandardMenuItems::PhoneType, other, false, noLog), "House");
    EXPECT_EQ(other[4], "home");
}

TEST(ImportAutoCorrectMatching, LogOnlyWithFlagFileAtFirstUse)
{
    TempFolder folder;
    const std::string logPath = folder.Path("import_auto_corrects_and_custom_values.txt");
    {
        // No flag file at the first look: off for good, even once one appears.
        ImportAutoCorrectLog log(folder.path);
        std::vector<std::string> cache;
        MatchStandardMenuItem("phoneType", "work", StandardMenuItems::PhoneType, cache, false, log);
        folder.Write("log_import_auto_corrects_and_custom_values.txt", "");
        MatchStandardMenuItem("phoneType", "work", StandardMenuItems::PhoneType, cache, false, log);
        EXPECT_FALSE(TempFolder::Exists(logPath));
    }
    // A log left by an earlier run is started over: its line is missing from the expected text.
    folder.Write(logPath, "left by an earlier run\n");
    ImportAutoCorrectLog log(folder.path);
    std::vector<std::string> cache;
    // The empty value and the exact "Work" write no line; only corrections and custom values are
    // logged.
    for (const char* value : {"", "Work", "work", "MOBILE-CELL"})
        MatchStandardMenuItem("phoneType", value, StandardMenuItems::PhoneType, cache, true, log);
    // Removing the flag file during the run does not stop the log.
    Poco::File(folder.Path("log_import_auto_corrects_and_custom_values.txt")).remove();
    // The flag is gone, yet the custom value is still logged, because the choice made at first use
    // holds.
    MatchStandardMenuItem("phoneType", "Satellite phone", StandardMenuItems::PhoneType, cache, true, log);
    EXPECT_EQ(TempFolder::Read(logPath),
              "auto-corrected: phoneType, work --> Work\n"
              "auto-corrected: phoneType, MOBILE-CELL --> Mobile - Cell\n"
              "did not auto-correct custom value: phoneType, Satellite phone\n");
}
