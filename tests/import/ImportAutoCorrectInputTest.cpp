// ImportAutoCorrectInputTest.cpp
//
// The correction of typed values before a record edit stores them: each case
// gives the value the edit stores and the message the user is shown.
#include <string>

#include <gtest/gtest.h>

#include "app/InvoraApplication.h"

namespace {

// These messages are compared whole, so any change to their wording in the application must be
// matched here.
const char kNumber[] = "The value is not a valid number.";
const char kDate[] = "The value was not recognized as a date.";
const char kLatitude[] = "The value was not recognized as a latitude coordinate.";
const char kLongitude[] = "The value was not recognized as a longitude coordinate.";

}  // namespace

// The module and field choose the rule. The state matters only for stateFieldsFacilities text07:
// with "HI" leading zeros are stripped down to a single "0", and with "TX" the value stays as
// typed.
TEST(AutoCorrectInputValue, ValuesAndMessages)
{
    using Type = DatabaseRecord::FieldType;
    const Type text = DatabaseRecord::kFieldText;
    const Type number = DatabaseRecord::kFieldNumeric;
    const Type date = DatabaseRecord::kFieldDate;
    // Text is trimmed and inner runs of blanks and tabs collapse to one space, and the control
    // byte \x01 is removed. Facility notes keep line breaks, while other text fields join lines
    // with ", ", also across \r\n.
    const struct {
        const char* module;
        const char* field;
        const char* state;
        Type type;
        const char* value;
        const char* expected;
        // Empty means no message is expected. A rejected value comes back unchanged together with
        // its message.
        const char* message;
    } cases[] = {
        // White space and lines: facility notes keep their line breaks.
        {"facilities", "facilityName", "", text, "  Plant\t 'A'\n", "Plant 'A'", ""},
        {"facilities", "notes", "", text, " line one\nline\x01 two \n", "line one\nline two", ""},
        {"facilities", "department", "", text, "line one\nline two", "line one, line two", ""},
        {"contacts", "notes", "", text, "line one\r\nline two", "line one, line two", ""},
        // Numbers.
        {"chemicals", "maxAmount", "", number, " 42 ", "42", ""},
        {"chemicals", "maxAmount", "", number, "1,250.50", "1250.5", ""},
        {"chemicals", "maxAmount", "", number, "-5", "-5", kNumber},
        {"chemicals", "maxAmount", "", number, "abc", "abc", kNumber},
        {"chemicals", "maxAmount", "", number, "-1000000", "-1000000", ""},
        {"chemicals", "maxAmount", "", number, "", "", ""},
        {"chemicals", "maxAmount", "", number, "1e999", "1e999", kNumber},
        {"chemicals", "pure", "", number, "true", "1", ""},
        {"chemicals", "pure", "", number, "false", "0", ""},
        {"chemicals", "pure", "", number, "TRUE", "TRUE", kNumber},
        {"mixtureComponents", "componentPercentagePercentage", "", number, "45%", "45", ""},
        {"chemicals", "maxAmount", "", number, "45%", "45%", kNumber},
        // Whole-number fields cut the fraction.
        {"chemicals", "daysOnSite", "", number, "12.9", "12", ""},
        {"chemicals", "daysOnSite", "", number, ".5", "0", ""},
        {"facilities", "maxNumOccupants", "", number, "1.5e3", "1500", ""},
        {"facilities", "maxNumOccupants", "", number, "2147483647.9", "2147483647", ""},
        {"facilities", "maxNumOccupants", "", number, "2147483648", "2147483648", kNumber},
        {"facilities", "feesTotal", "", number, "2147483648", "2147483648", ""},
        {"chemicals", "maxAmount", "", number, "12.9", "12.9", ""},
        // Dates.
        {"facilities", "dateSigned", "", date, "3/5/2024", "2024-03-05", ""},
        {"facilities", "dateSigned", "", date, "2024-03-05", "2024-03-05", ""},
        {"facilities", "dateSigned", "", date, "someday", "someday", kDate},
        {"facilities", "dateSigned", "", date, "", "", ""},
        // Coordinates in degree forms and out of range.
        {"facilities", "latitude", "", number, "38.5", "38.5", ""},
        {"facilities", "latitude", "", number,
         "38\xC2\xB0"
         "30'36\"N",
         "38.510000", ""},
        {"facilities", "longitude", "", number, "77.25 W", "-77.25", ""},
        {"facilities", "latitude", "", number, "95", "95", kLatitude},
        {"facilities", "latitude", "", number, "-90", "-90", ""},
        {"facilities", "longitude", "", number, "-180", "-180", ""},
        {"facilities", "longitude", "", number, "180.5", "180.5", kLongitude},
        {"facilities", "latitude", "", number, "-1000000", "", ""},
        {"facilities", "longitude", "", number, "-1000000", "", ""},
        {"facilities", "latitude", "", number, "", "", ""},
        {"facilities", "latitude", "", number, "north", "north", kLatitude},
        {"facilities", "latitude", "", number, "38 30 36", "38 30 36", kLatitude},
        // CAS numbers: corrected when valid, kept as typed otherwise.
        {"chemicals", "casNumber", "", text, "7732185", "7732-18-5", ""},
        {"chemicals", "casNumber", "", text, "CAS 7732-18-5", "7732-18-5", ""},
        {"mixtureComponents", "casNumber", "", text, "0000050-00-0", "50-00-0", ""},
        {"chemicals", "casNumber", "", text, "7732-18-4", "7732-18-4", ""},
        // The Hawaii facility ID number.
        {"stateFieldsFacilities", "text07", "HI", text, "000123", "123", ""},
        {"stateFieldsFacilities", "text07", "HI", text, "000", "0", ""},
        {"stateFieldsFacilities", "text07", "TX", text, "000123", "000123", ""},
    };
    // Number rows: thousands separators go and the trailing zero drops ("1,250.50" gives
    // "1250.5"), "-5" and "1e999" are rejected, and "-1000000" passes. "pure" takes lowercase true
    // or false only, and "%" is accepted only in componentPercentagePercentage. Whole-number
    // fields cut toward zero, and maxNumOccupants rejects 2147483648 while feesTotal keeps it.
    for (const auto& c : cases) {
        // Each row starts with an empty message, so an empty expected message shows nothing was
        // written.
        std::string message;
        // Coordinates: 38°30'36"N gives 38 + 30/60 + 36/3600 = 38.51, written with six decimals,
        // and "W" negates. -90 and -180 pass while 95 and 180.5 are rejected, and -1000000 becomes
        // empty. CAS numbers gain hyphens and lose a "CAS " prefix and leading zeros, while
        // "7732-18-4" stays as typed without a message.
        EXPECT_EQ(InvoraApplication::AutoCorrectInputValue(c.module, c.field, c.state, c.type, c.value, message),
                  c.expected)
            << c.module << '.' << c.field << " \"" << c.value << '"';
        EXPECT_EQ(message, c.message) << c.module << '.' << c.field << " \"" << c.value << '"';
    }
}

TEST(AutoCorrectInputValue, MessageLeftAloneWithoutProblem)
{
    std::string message = "earlier";
    // An accepted value leaves the caller's message untouched, so a caller must clear it before
    // each call to avoid showing an earlier message.
    EXPECT_EQ(InvoraApplication::AutoCorrectInputValue("chemicals", "maxAmount", "", DatabaseRecord::kFieldNumeric, "7",
                                                       message),
              "7");
    EXPECT_EQ(message, "earlier");
}
