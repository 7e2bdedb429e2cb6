// DatesTest.cpp
//
// The date forms: recognising storage, display and typed dates, converting
// between them, the contemporary-year rule and the current-time stamps.
#include "util/Dates.h"

#include <gtest/gtest.h>

// Reading the cases: a year of one or two digits maps 0..39 to 2000..2039 and 40..99 to
// 1940..1999, and years 1900..1940 move up a century (1930 gives 2030, 1940 gives 2040). Years
// 1941 and later stand, as do 1899, a three-digit year such as 100 and negative years. Text after
// the leading digits is ignored, so "24abc" reads as 24 and gives 2024.
TEST(Dates, StringToContemporaryYear)
{
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"5", 2005},    {"05", 2005},   {"0", 2000},    {"39", 2039},   {"40", 1940},
        {"99", 1999},   {"100", 100},   {"1899", 1899}, {"1900", 2000}, {"1930", 2030},
        {"1940", 2040}, {"1941", 1941}, {"2024", 2024}, {"-5", -5},     {"24abc", 2024},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringToContemporaryYear(c.text), c.expected) << '"' << c.text << '"';
}

TEST(Dates, IsDateInStorageFormat)
{
    // Only the shape is checked: four digits, a separator, two digits, a separator and two digits,
    // with no trailing text. With a null separators argument only '-' passes. With "/" given, a
    // '-' still passes, as "2024-03/05" shows.
    const struct {
        const char* text;
        const char* separators;
        bool expected;
    } cases[] = {
        {"2024-03-05", nullptr, true}, {"2024-13-45", nullptr, true},  // no range test
        {"2024-3-5", nullptr, false},  {"2024/03/05", nullptr, false},  {"2024/03/05", "/", true},
        {"2024-03/05", "/", true},     {"2024-03-05 ", nullptr, false}, {"202a-03-05", nullptr, false},
        {"", nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsDateInStorageFormat(c.text, c.separators), c.expected) << '"' << c.text << '"';
}

TEST(Dates, IsDateInDisplayFormat)
{
    // Month and day must be written without a leading zero, the month must be 1..12, the day 1..31
    // whatever the month (2/30 passes), and the year four digits in 1900..2200. The default
    // separator is '/'; a separators string replaces it, so "3-5-2024" needs "-.".
    const struct {
        const char* text;
        const char* separators;
        bool expected;
    } cases[] = {
        {"3/5/2024", nullptr, true},    {"2/30/2024", nullptr, true},   {"1/1/2200", nullptr, true},
        {"12/31/1900", nullptr, true},  {"03/05/2024", nullptr, false}, {"3/05/2024", nullptr, false},
        {"3/5/24", nullptr, false},     {"13/1/2024", nullptr, false},  {"0/1/2024", nullptr, false},
        {"1/32/2024", nullptr, false},  {"1/1/1899", nullptr, false},   {"1/1/2201", nullptr, false},
        {"1/1/2024/1", nullptr, false}, {"a/1/2024", nullptr, false},   {"", nullptr, false},
        {"3-5-2024", nullptr, false},   {"3-5-2024", "-.", true},       {"3.5.2024", "-.", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsDateInDisplayFormat(c.text, c.separators), c.expected) << '"' << c.text << '"';
}

TEST(Dates, IsDateInFlexibleFormat)
{
    // A year of two or four digits may stand first or last and its parts need no padding, and one
    // separator may come before the first part. An empty part, a fourth part, a year part of three
    // digits or a separator outside "/-" makes the check fail.
    const struct {
        const char* text;
        bool expected;
    } cases[] = {
        {"3/5/24", true},      {"03-05-2024", true}, {"2024/3/5", true}, {"24/3/5", true},
        {"/3/5/24", true},  // a separator may stand first
        {"3/5/2024/1", false}, {"3//5/2024", false}, {"3/5/", false},    {"2024/123/5", false},
        {"3/5/202", false},    {"3.5.2024", false},  {"", false},        {"35 2024", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsDateInFlexibleFormat(c.text, "/-"), c.expected) << '"' << c.text << '"';
}

TEST(Dates, NormalizeDateStringForStorage)
{
    // Parts are reordered to year-month-day and padded to two digits. A two-digit year goes
    // through the contemporary-year rule, and so does a four-digit year in unpadded storage order
    // ("1930-6-1" gives 2030-06-01). Spaces around the text are trimmed, and text with fewer than
    // three parts comes back unchanged.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"3-5-24", "2024-03-05"},
        {"2024-3-5", "2024-03-05"},
        {"1930-6-1", "2030-06-01"},
        {"3/5/2024", "2024-03-05"},
        {"3/5/99", "1999-03-05"},
        {" 3/5/2024 ", "2024-03-05"},
        {"1930-06-01", "1930-06-01"},  // already stored: unchanged, no year rule
        {"March 5", "March 5"},
        {"", ""},
        {"3/5", "3/5"},
        {"x/5/2024", "2024-00-05"},  // reordered and padded only: validation judges it
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeDateStringForStorage(c.text), c.expected) << '"' << c.text << '"';
}

TEST(Dates, NormalizeDateStringForDisplay)
{
    // Leading zeros are dropped and a two-digit year is widened ("03/05/24" gives 3/5/2024). Eight
    // digits with no separators are returned as they are.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"2024-03-05", "3/5/2024"}, {"03/05/24", "3/5/2024"},
        {"3/5/2024", "3/5/2024"},   {"1930-06-01", "6/1/1930"},  // a stored year is shown as stored
        {"20240305", "20240305"},   {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeDateStringForDisplay(c.text), c.expected) << '"' << c.text << '"';
}

TEST(Dates, NormalizeDateTimeStringForDisplay)
{
    // The time is shown in 12-hour form: minutes are kept, seconds and milliseconds are dropped,
    // hour 00 shows as 12 am, 12 as 12 pm and 14 as 2 pm. A date with no time part comes back
    // unchanged rather than in the display date form.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"2024-03-05 00:30:00.000", "3/5/2024 12:30 am"}, {"2024-03-05 12:05", "3/5/2024 12:05 pm"},
        {"2024-03-05 23:59:59.999", "3/5/2024 11:59 pm"}, {"2024-03-05 01:07:33.120", "3/5/2024 1:07 am"},
        {"2024-03-05 14:07:33.120", "3/5/2024 2:07 pm"},  {"2024-03-05", "2024-03-05"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeDateTimeStringForDisplay(c.text), c.expected) << '"' << c.text << '"';
}

TEST(Dates, FlattenAndCompleteDateTimes)
{
    // Each '-', ':' and '.' becomes '_' while the space between date and time stays.
    EXPECT_EQ(FlattenDateTime("2024-03-05 14:07:33.120"), "2024_03_05 14_07_33_120");
    // A time missing seconds, milliseconds or both is completed to HH:MM:SS.mmm. A complete stamp
    // and a bare date are left alone.
    EXPECT_EQ(AddMillisecondsToDateTime("2024-03-05 14:07"), "2024-03-05 14:07:00.000");
    EXPECT_EQ(AddMillisecondsToDateTime("2024-03-05 14:07:33"), "2024-03-05 14:07:33.000");
    EXPECT_EQ(AddMillisecondsToDateTime("2024-03-05 14:07:33.120"), "2024-03-05 14:07:33.120");
    EXPECT_EQ(AddMillisecondsToDateTime("2024-03-05"), "2024-03-05");
}

TEST(Dates, CurrentStampsHaveTheStorageForms)
{
    // The current date must pass the storage check with the default '-' separator.
    std::string date = GetCurrentDateStringForStorage();
    EXPECT_TRUE(IsDateInStorageFormat(date, nullptr)) << date;
    // Fifty stamps are taken so that several millisecond values are checked, not one sample.
    for (int i = 0; i < 50; ++i) {
        std::string stamp = GetCurrentDateTimeStringForStorage();
        // The storage date-time has a fixed 23-character width, for example "2024-03-05
        // 14:07:33.120", with the '.' at index 19 and three digits after it.
        ASSERT_EQ(stamp.size(), 23u) << stamp;
        EXPECT_TRUE(IsDateInStorageFormat(stamp.substr(0, 10), nullptr)) << stamp;
        EXPECT_EQ(stamp[19], '.') << stamp;
        for (int k = 20; k < 23; ++k)
            EXPECT_TRUE(stamp[k] >= '0' && stamp[k] <= '9') << stamp;
        // Each stamp must also turn into the am/pm display form, so its time part has the shape
        // the display code reads.
        EXPECT_EQ(NormalizeDateTimeStringForDisplay(stamp).find(" am") != std::string::npos ||
                      NormalizeDateTimeStringForDisplay(stamp).find(" pm") != std::string::npos,
                  true)
            << stamp;
    }
    // The "%Y" pattern must give a four-character current year.
    EXPECT_EQ(GetFormattedDateTime("%Y").size(), 4u);
}

TEST(Dates, CurrentStampsNeverGoBackwards)
{
    std::string previous = GetCurrentDateTimeStringForStorage();
    // Each of 20000 back-to-back stamps must compare greater than or equal to the one before it as
    // a string. This order holds only because the fixed-width storage form sorts text-wise in time
    // order.
    for (int i = 0; i < 20000; ++i) {
        std::string stamp = GetCurrentDateTimeStringForStorage();
        // ASSERT stops at the first step backwards instead of reporting thousands of failures.
        ASSERT_GE(stamp, previous);
        previous = stamp;
    }
}
