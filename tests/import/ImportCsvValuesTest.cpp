// ImportCsvValuesTest.cpp
//
// The conversion of one CSV or MER cell into a typed field: what each setter
// stores, and which values it files as a problem and under which category.
#include <gtest/gtest.h>

#include "app/InvoraApplication.h"
#include "import/ImportCsvReader.h"

namespace importcsv {

namespace {

// The problems filed since the last reset, "category: text".
std::vector<std::string> FiledProblems()
{
    // Collects every filed problem in category order, then in the order filed within each
    // category, so the comparisons below also check that order.
    std::vector<std::string> texts;
    for (const ImportProblemCategory& category : gQVF._importProblemCategories)
        for (const ImportProblem& problem : category.problems)
            texts.push_back(std::to_string(category.type) + ": " + problem.text);
    return texts;
}

// The one expected problem, or none for the empty text.
std::vector<std::string> ProblemsOf(const char* problem)
{
    // The first character decides the result: an empty C string gives an empty vector, so a case
    // whose problem text is "" expects that nothing is filed.
    return *problem ? std::vector<std::string>{problem} : std::vector<std::string>{};
}

// The values are read as by an import that keeps no log file.
const CsvImportState kRunWithoutLog;

}  // namespace

// The field starts at 7, so each case shows that the setter overwrote it. The cases show several
// rules. Thousands separators are dropped, and "12.00" is taken as 12. An empty value, -1 and
// -1000000 become EMPTY_NUMERIC_VALUE with nothing filed, while -5 is filed under category 22.
// 2147483647, the largest int32, is kept; one more is filed.
TEST(ImportCsvValues, Integers)
{
    const struct {
        const char* value;
        int expected;
        const char* problem;  // empty: none
    } cases[] = {
        {"1,234", 1234, ""},
        {"12.00", 12, ""},
        {"", EMPTY_NUMERIC_VALUE, ""},
        {"-1", EMPTY_NUMERIC_VALUE, ""},
        {"-1000000", EMPTY_NUMERIC_VALUE, ""},
        {"-5", EMPTY_NUMERIC_VALUE, "22: Facilities: <b>MaxNumOccupants not a valid number: -5</b>"},
        {"2147483647", 2147483647, ""},
        {"2147483648", EMPTY_NUMERIC_VALUE, "22: Facilities: <b>MaxNumOccupants not a valid number: 2147483648</b>"},
        {"9999999999999999999", EMPTY_NUMERIC_VALUE,
         "22: Facilities: <b>MaxNumOccupants not a valid number: 9999999999999999999</b>"},
    };
    for (const auto& c : cases) {
        // Clears the problems left by the previous case; without this, FiledProblems would also
        // return earlier cases' texts and every comparison after the first problem would fail.
        gQVF.ResetImportProblemsAndCounts();
        int32_t field = 7;
        std::string value = c.value;
        SetCsvIntegerValue(kRunWithoutLog, field, value, "Facilities", "MaxNumOccupants", 3);
        EXPECT_EQ(field, c.expected) << c.value;
        EXPECT_EQ(FiledProblems(), ProblemsOf(c.problem)) << c.value;
    }
}

// The cases show that N and E keep the sign and S and W make it negative. "-38.5S" stays -38.5 and
// is not flipped back to positive. A trailing percent sign, with or without a space, is accepted
// for the two percentage labels, but "Amount" with "40%" is filed. "1e999" overflows a double and
// is filed.
TEST(ImportCsvValues, DecimalsAndCoordinates)
{
    const struct {
        const char* label;
        const char* value;
        double expected;
        const char* problem;  // empty: none
    } cases[] = {
        {"Latitude", "38.5N", 38.5, ""},
        {"Latitude", "38.5 S", -38.5, ""},
        {"Latitude", "-38.5S", -38.5, ""},
        {"Longitude", "77.1W", -77.1, ""},
        {"Longitude", "77.1E", 77.1, ""},
        {"Latitude", "north", EMPTY_NUMERIC_VALUE, "22: Facilities: <b>Latitude is not a valid number: north</b>"},
        {"componentPercentagePercentage", "40%", 40, ""},
        {"Percentage", "12.5 %", 12.5, ""},
        {"Amount", "40%", EMPTY_NUMERIC_VALUE, "22: Facilities: <b>Amount is not a valid number: 40%</b>"},
        {"Amount", "1,250.50", 1250.5, ""},
        {"Amount", "", EMPTY_NUMERIC_VALUE, ""},
        {"Amount", "1e999", EMPTY_NUMERIC_VALUE, "22: Facilities: <b>Amount is not a valid number: 1e999</b>"},
    };
    for (const auto& c : cases) {
        gQVF.ResetImportProblemsAndCounts();
        double field = 1;
        std::string value = c.value;
        SetCsvDoubleValue(kRunWithoutLog, field, value, "Facilities", c.label, 2);
        // EXPECT_DOUBLE_EQ allows a few units in the last place, so a parsed 77.1 compares equal
        // to the literal.
        EXPECT_DOUBLE_EQ(field, c.expected) << c.value;
        EXPECT_EQ(FiledProblems(), ProblemsOf(c.problem)) << c.value;
    }
}

TEST(ImportCsvValues, DatesAndYesNoAnswers)
{
    const struct {
        const char* value;
        const char* stored;
        const char* problem;
    } dates[] = {
        {"3/7/2021", "2021-03-07", ""},
        {"2021-03-07", "2021-03-07", ""},
        {"--", "", ""},
        {"//", "", ""},
        {"March 7", "", "20: Chemicals: <b>LastModified does not have a valid date format: March 7</b>"},
        {"", "", ""},
    };
    // The cases show that "3/7/2021" is rewritten month-first into "2021-03-07". A value of
    // separators only clears the field silently. "March 7" clears the field too, but files a
    // problem under category 20.
    for (const auto& c : dates) {
        gQVF.ResetImportProblemsAndCounts();
        std::string field = "unchanged";
        SetCsvDateValue(kRunWithoutLog, field, c.value, "Chemicals", "LastModified", 4);
        EXPECT_EQ(field, c.stored) << c.value;
        EXPECT_EQ(FiledProblems(), ProblemsOf(c.problem)) << c.value;
    }

    // A check box takes 1 or 0; a three-state answer keeps -1 for an empty value.
    const struct {
        const char* value;
        int twoState;
        int threeState;
        bool problem;
    } answers[] = {
        {"TRUE", 1, 1, false}, {"y", 1, 1, false}, {"1", 1, 1, false},     {"No", 0, 0, false},
        {"f", 0, 0, false},    {"", 0, -1, false}, {"maybe", 5, -1, true},
    };
    // Box starts at 5 and answer at -1. An empty value sets the box to 0 and leaves the answer at
    // -1. "maybe" leaves both as they were and files one category 24 problem per setter.
    for (const auto& c : answers) {
        gQVF.ResetImportProblemsAndCounts();
        int8_t box = 5;
        int8_t answer = -1;
        SetCsvTwoStateBoolean(kRunWithoutLog, box, c.value, "StateFields", "StateBool0", 2);
        SetCsvFacilityPropertyThreeStateBoolean(kRunWithoutLog, answer, c.value, "Manned", 2);
        EXPECT_EQ(box, c.twoState) << c.value;
        EXPECT_EQ(answer, c.threeState) << c.value;
        // Both problems land in category 24, so the expected order is the call order: the
        // two-state setter first, then the three-state one.
        const std::vector<std::string> expected = c.problem
            ? std::vector<std::string>{"24: StateFields: <b>StateBool0 is not a valid true/false value: " +
                                           std::string(c.value) + "</b>",
                                       "24: Facilities: <b>Manned is not a valid true/false value: " +
                                           std::string(c.value) + "</b>"}
            : std::vector<std::string>{};
        EXPECT_EQ(FiledProblems(), expected) << c.value;
    }
}

// A one-digit code is padded to two digits, so "3" becomes "03". 13 is kept, while 14 and 0 clear
// the field and are filed under category 19. A blank value clears the field with nothing filed.
TEST(ImportCsvValues, AmountCodes)
{
    const struct {
        const char* value;
        const char* stored;
        const char* problem;
    } cases[] = {
        {"3", "03", ""},
        {"13", "13", ""},
        {"14", "", "19: Chemicals: <b>AveDailyAmountCode is not a valid amount code: 14</b>"},
        {"0", "", "19: Chemicals: <b>AveDailyAmountCode is not a valid amount code: 0</b>"},
        {" ", "", ""},
    };
    for (const auto& c : cases) {
        gQVF.ResetImportProblemsAndCounts();
        std::string field = "x";
        std::string value = c.value;
        SetCsvAmountCode(kRunWithoutLog, field, value, "Chemicals", "AveDailyAmountCode", 2);
        EXPECT_EQ(field, c.stored) << c.value;
        EXPECT_EQ(FiledProblems(), ProblemsOf(c.problem)) << c.value;
    }
}

// A log-only note never reaches the import problems.
TEST(ImportCsvValues, LogOnlyNotesAreNotFiled)
{
    gQVF.ResetImportProblemsAndCounts();
    // The message comes back as the return value, while kImportProblemLogOnly keeps it out of the
    // filed problems.
    EXPECT_EQ(CsvPrintError(kRunWithoutLog, "skipping record because it is empty", "Contacts", 5, kImportProblemLogOnly),
              "skipping record because it is empty");
    EXPECT_TRUE(FiledProblems().empty());
}

}  // namespace importcsv
