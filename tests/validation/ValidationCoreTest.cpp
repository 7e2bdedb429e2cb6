// ValidationCoreTest.cpp
//
// The problem record and its JSON, the special-type names, the shared field
// checks, the stored-flag rule and the multi-edit value check.
#include <gtest/gtest.h>

#include <functional>

#include "util/GenericTreeElement.h"
#include "validation/ValidationDiagnosticLine.h"
#include "validation/ValidationFieldChecks.h"

namespace {

using Problem = DatabaseRecord::ValidationProblem;
using Checks = ValidationFieldChecks;

// GetAsJson writes every member in alphabetical key order. With only customDetailsText set,
// neither custom text appears; once customText is set, both do. Flags 0x80000000 prints as
// 2147483648, while moduleItemIndex -1 stays negative.
TEST(ValidationProblem, JsonHasEveryMemberAndCustomTextsOnlyTogether)
{
    Problem problem("facilities", "latitude");
    problem.customDetailsText = "details without a main text";
    problem.moduleItemIndex = -1;
    problem.flags = 0x80000000u;
    GenericTreeElement json;
    problem.GetAsJson(json);
    EXPECT_EQ(json.GetAsJson(),
              "{ \"fieldName\": \"latitude\", \"flags\": 2147483648, \"module\": \"facilities\", "
              "\"moduleItemIndex\": -1, \"moduleItemName\": \"\", \"specialType\": 0, "
              "\"submodule\": \"\", \"submoduleItemIndex\": 0, \"submoduleItemName\": \"\" }");
    problem.customText = "<b>Latitude</b> values must be between -90 and 90.";
    // The same element is written a second time, and the custom texts are expected to appear on
    // this call.
    problem.GetAsJson(json);
    EXPECT_TRUE(json.HasObjectProperty("customText"));
    EXPECT_EQ(json.O("customDetailsText").GetAsString(false), "details without a main text");
}

TEST(ValidationProblem, SpecialTypeNamesAreCompleteAndTolerateGaps)
{
    // There are 180 named types, but the ids have gaps. A gap yields nullptr, not an empty string,
    // so callers must test for it, as the diagnostic line does for 404 below.
    EXPECT_EQ(ValidationSpecialProblemTypeIdStrings.size(), 180u);
    EXPECT_STREQ(GetValidationSpecialProblemTypeName(0), "VPST_NONE");
    EXPECT_STREQ(GetValidationSpecialProblemTypeName(403), "VPST_WY_REQUIRE_OWNER_OPERATOR_FOR_GOVT_NONPROFIT");
    EXPECT_STREQ(GetValidationSpecialProblemTypeName(399), "VPST_ORPHAN_CONTACT");
    for (int missing : {107, 118, 123, 133, 137, 142, 143, 150, 151, 160, 161, 209, 260, 307, 404})
        EXPECT_EQ(GetValidationSpecialProblemTypeName(missing), nullptr) << missing;
}

// AddValidationProblem stores a copy of the template, then clears specialType and customText on
// the template itself. One template can thus serve many findings without a rule's type or text
// carrying over; other members such as customDetailsText stay.
TEST(ValidationProblem, AddValidationProblemResetsOnlySpecialTypeAndCustomText)
{
    std::vector<Problem> problems;
    Problem problem("contacts", "email");
    problem.customDetailsText = "kept";
    for (uint32_t type : {301u, 302u, 303u}) {
        problem.specialType = type;
        problem.customText = "text";
        // Every add uses the same flag and only the type differs, so the order checks below rest
        // on specialType alone.
        Checks::AddValidationProblem(problems, problem, DatabaseRecord::MISSING_VALUE_ERROR, true);
        EXPECT_EQ(problem.specialType, 0u);
        EXPECT_EQ(problem.customText, "");
        EXPECT_EQ(problem.customDetailsText, "kept");
    }
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_EQ(problems[0].specialType, 303u);  // the last one inserted at the front
    EXPECT_EQ(problems[2].specialType, 301u);
}

// The rows trace the mapping. 1, 2 and 255 each store as 4, and 256 stores as 1024. 2 with 512
// gives 4 + 1024 = 1028, the same as 4 with 1024. 8 alone stores as 0, like no findings.
TEST(ValidationProblem, StoredFlagsFromCombinedFlags)
{
    const struct {
        std::vector<uint32_t> flags;
        uint32_t stored;
    } cases[] = {
        {{}, 0}, {{2, 512}, 1028}, {{1}, 4}, {{256}, 1024}, {{8}, 0}, {{255}, 4}, {{4, 1024}, 1028},
    };
    for (const auto& c : cases) {
        std::vector<Problem> problems;
        for (uint32_t flags : c.flags) {
            problems.emplace_back();
            problems.back().flags = flags;
        }
        EXPECT_EQ(Checks::StoredValidationFlags(Checks::GetCombinedValidationFlags(problems)), c.stored)
            << ::testing::PrintToString(c.flags);
    }
}

TEST(ValidationProblem, JsonWritersOfListsAndChildOrder)
{
    GenericTreeElement out;
    // An empty list still yields an empty array rather than nothing.
    Checks::GetValidationProblemsAsJson({}, out);
    EXPECT_EQ(out.GetAsJson(), "[ ]");
    ChildRecordOrder order{{"phones", {"p1"}}, {"chemicals", {}}};
    // Keys come out as chemicals then phones, though given the other way. An empty id list is
    // written as an empty array.
    Checks::GetMiniListRecordIdOrderAsJson(order, out);
    EXPECT_EQ(out.GetAsJson(), "{ \"chemicals\": [ ], \"phones\": [ \"p1\" ] }");
}

// One call of a check on a fresh template; the flags it appended (0 = none).
struct CheckCase {
    const char* name;
    std::function<void(std::vector<Problem>&, Problem&)> check;
    uint32_t flags;
    uint32_t specialType;
    // Empty means the finding should keep the template's preset text; otherwise this is the text
    // the check is expected to write itself.
    const char* customText;
};

// Runs each case on a fresh list and a template whose customText is preset, as a rule would set
// it. The template must come back with type 0 and no text whether or not a finding was added. At
// most one finding is allowed per call.
void RunCheckCases(const std::vector<CheckCase>& cases, const char* fieldName)
{
    for (const CheckCase& c : cases) {
        std::vector<Problem> problems;
        Problem problem("facilities", fieldName);
        problem.customText = "set by the rule";
        c.check(problems, problem);
        EXPECT_EQ(problem.specialType, 0u) << c.name;
        EXPECT_EQ(problem.customText, "") << c.name;
        if (c.flags == 0) {
            EXPECT_TRUE(problems.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(problems.size(), 1u) << c.name;
        EXPECT_EQ(problems[0].flags, c.flags) << c.name;
        EXPECT_EQ(problems[0].specialType, c.specialType) << c.name;
        // The finding keeps the text the rule set, except where the check
        // writes its own.
        const std::string expectedText = *c.customText ? c.customText : "set by the rule";
        EXPECT_EQ(problems[0].customText, expectedText) << c.name;
        EXPECT_EQ(problems[0].fieldName, fieldName) << c.name;
    }
}

TEST(FieldChecks, TextEmailPhoneAndPickListValues)
{
    const std::vector<std::string> yesNo{"Yes", "No"};
    // Each helper returns a closure that captures its arguments by value, so the case list can be
    // built before any check runs.
    auto text = [](uint32_t req, std::string v) {
        return [=](std::vector<Problem>& p, Problem& t) { Checks::AddValidationProblemsForString(p, req, t, v); };
    };
    auto email = [](uint32_t req, std::string v) {
        return [=](std::vector<Problem>& p, Problem& t) { Checks::AddValidationProblemsForEmailString(p, req, t, v); };
    };
    auto phone = [](uint32_t req, std::string v, const char* country) {
        return [=](std::vector<Problem>& p, Problem& t) {
            Checks::AddValidationProblemsForPhoneNumberString(p, req, t, v, country);
        };
    };
    // The outer lambda reaches yesNo by reference, but the inner [=] copies the vector, so each
    // closure holds its own list.
    auto values = [&](uint32_t req, std::string v) {
        return [=](std::vector<Problem>& p, Problem& t) {
            Checks::AddValidationProblemsForStringValues(p, req, t, v, yesNo);
        };
    };
    // Blank text gives 256 at requirement 1 and 1 at requirement 3, and nothing at 0 or 2; a tab
    // counts as blank. A malformed e-mail gives 512 when optional and 2 at requirement 2, and a
    // semicolon list passes. Phone letters pass. Pick lists ignore case but not a leading space,
    // giving 1024, or 4 at requirement 2.
    RunCheckCases(
        {
            {"spaces req 1", text(1, "   "), 256, 0, ""},
            {"spaces req 3", text(3, " \t "), 1, 0, ""},
            {"spaces req 0", text(0, "   "), 0, 0, ""},
            {"spaces req 2", text(2, "   "), 0, 0, ""},
            {"text given", text(1, "x"), 0, 0, ""},
            {"bad e-mail optional", email(0, "not an address"), 512, 0, ""},
            {"bad e-mail warning", email(2, "not an address"), 2, 0, ""},
            {"e-mail list", email(1, "a@b.com; c@d.org"), 0, 0, ""},
            {"e-mail missing", email(1, ""), 256, 0, ""},
            {"phone letters", phone(1, "call me", "USA"), 0, 0, ""},
            {"phone missing", phone(1, " ", "Canada"), 256, 0, ""},
            {"pick list other case", values(1, "yes"), 0, 0, ""},
            {"pick list unknown", values(1, "Y"), 1024, 0, ""},
            {"pick list unknown warning", values(2, "Y"), 4, 0, ""},
            {"pick list leading space", values(1, " Yes"), 1024, 0, ""},
        },
        "notes");
}

TEST(FieldChecks, NumbersAndNumericText)
{
    auto numeric = [](std::string v, double min, double max, bool decimal) {
        return [=](std::vector<Problem>& p, Problem& t) {
            Checks::AddValidationProblemsForNumericString(p, 1, t, v, min, max, decimal);
        };
    };
    auto number = [](uint32_t req, double v, double min, double max, bool decimal) {
        return [=](std::vector<Problem>& p, Problem& t) {
            Checks::AddValidationProblemsForNumber(p, req, t, v, min, max, decimal);
        };
    };
    // Whole-only refusal and unreadable text give 512; range breaks give 1024. The 20-digit value
    // fails with 512 though well inside ±1e30, while 19 digits pass. -1000000.0 acts as empty:
    // optional passes despite min 0, required gives 256, and requirement 3 gives 1. For 2.5,
    // whole-only and outside 10..20, only the 512 finding is made.
    RunCheckCases(
        {
            {"12.5 whole only", numeric("12.5", 0, 100, false), 512, 0, ""},
            {"-3 below 0", numeric("-3", 0, 10, false), 1024, 0, ""},
            {"10 at the bound", numeric("10", 0, 10, false), 0, 0, ""},
            {"12.5 decimal", numeric("12.5", 0, 100, true), 0, 0, ""},
            {"20 digits", numeric("12345678901234567890", -1e30, 1e30, false), 512, 0, ""},
            {"19 digits", numeric("1234567890123456789", -1e30, 1e30, false), 0, 0, ""},
            {"abc", numeric("abc", 0, 10, true), 512, 0, ""},
            {"2.5 whole only outside", number(1, 2.5, 10, 20, false), 512, 0, ""},
            {"empty optional below min", number(0, -1000000.0, 0, 10, false), 0, 0, ""},
            {"empty required", number(1, -1000000.0, 0, 10, false), 256, 0, ""},
            {"empty required warning", number(3, -1000000.0, 0, 10, false), 1, 0, ""},
            {"above max warning", number(2, 11, 0, 10, true), 4, 0, ""},
        },
        "maxNumOccupants");
    // The check writes its own range text over the template's only for fields named exactly
    // latitude and longitude.
    RunCheckCases(
        {{"latitude 95", number(1, 95, -90, 90, true), 1024, 0, "<b>Latitude</b> values must be between -90 and 90."}},
        "latitude");
    RunCheckCases({{"longitude 200", number(1, 200, -180, 180, true), 1024, 0,
                    "<b>Longitude</b> values must be between -180 and 180."}},
                  "longitude");
    // Another spelling of the field keeps the rule's own text.
    RunCheckCases({{"Latitude 95", number(1, 95, -90, 90, true), 1024, 0, "set by the rule"}}, "Latitude");
}

// A number is in its range up to and including both bounds, and outside it
// by the least step; whole numbers only where decimals are refused.
TEST(FieldChecks, NumbersAtBothBoundsOfTheirRange)
{
    auto number = [](double v, double min, double max, bool decimal) {
        return [=](std::vector<Problem>& p, Problem& t) {
            Checks::AddValidationProblemsForNumber(p, 1, t, v, min, max, decimal);
        };
    };
    auto numeric = [](std::string v, double min, double max, bool decimal) {
        return [=](std::vector<Problem>& p, Problem& t) {
            Checks::AddValidationProblemsForNumericString(p, 1, t, v, min, max, decimal);
        };
    };
    // Bounds are inclusive: 0 and 100 pass, while -0.001 and 100.001 fail with 1024. "10.5" with
    // decimals allowed fails only on range (1024), unlike whole-only "12.5" above, which got 512.
    RunCheckCases(
        {
            {"-0.001 below 0", number(-0.001, 0, 100, true), 1024, 0, ""},
            {"0 at the lower bound", number(0, 0, 100, true), 0, 0, ""},
            {"0.001 inside", number(0.001, 0, 100, true), 0, 0, ""},
            {"100 at the upper bound", number(100, 0, 100, true), 0, 0, ""},
            {"100.001 above 100", number(100.001, 0, 100, true), 1024, 0, ""},
            {"-90 at the lower bound", number(-90, -90, 90, true), 0, 0, ""},
            {"-90.0001 below -90", number(-90.0001, -90, 90, true), 1024, 0, ""},
            {"1 whole", number(1, 0, 1, false), 0, 0, ""},
            {"2 above 1", number(2, 0, 1, false), 1024, 0, ""},
            {"-1 below 0", number(-1, 0, 1, false), 1024, 0, ""},
            {"\"0\" at the lower bound", numeric("0", 0, 10, false), 0, 0, ""},
            {"\"-1\" below 0", numeric("-1", 0, 10, false), 1024, 0, ""},
            {"\"11\" above 10", numeric("11", 0, 10, false), 1024, 0, ""},
            {"\"10.5\" above 10", numeric("10.5", 0, 10, true), 1024, 0, ""},
        },
        "maxNumOccupants");
}

TEST(FieldChecks, DatesAndCasNumbers)
{
    auto date = [](std::string v, bool notAfter) {
        return [=](std::vector<Problem>& p, Problem& t) { Checks::AddValidationProblemsForDate(p, 1, t, v, notAfter); };
    };
    // The CAS rows fit the standard check digit. For 7732-18-5, 8×1+1×2+2×3+3×4+7×5+7×6 = 105,
    // last digit 5, so ending in 6 gives 201; 773-218-5 has the same digits and passes. Non-digits
    // give 202, empty or fewer than five digits 203, and more than ten 204, all with flags 512.
    auto cas = [](std::string v) {
        return [=](std::vector<Problem>& p, Problem& t) { Checks::AddValidationProblemForCasNumber(p, t, v); };
    };
    // Dates before 1900-01-01 give 1024, and a slash-form date gives 512. With the last argument
    // true, 2025-01-01 gives 1024 while 2024-12-31 passes. With it false, 2025-01-01 passes.
    RunCheckCases(
        {
            {"2024-13-45", date("2024-13-45", false), 0, 0, ""},
            {"1899-12-31", date("1899-12-31", false), 1024, 0, ""},
            {"1900-01-01", date("1900-01-01", false), 0, 0, ""},
            {"12/01/2024", date("12/01/2024", false), 512, 0, ""},
            {"2025-01-01 after year", date("2025-01-01", true), 1024, 0, ""},
            {"2024-12-31 in year", date("2024-12-31", true), 0, 0, ""},
            {"2025-01-01 unchecked", date("2025-01-01", false), 0, 0, ""},
            {"7732-18-5", cas("7732-18-5"), 0, 0, ""},
            {"773-218-5", cas("773-218-5"), 0, 0, ""},
            {"7732-18-6", cas("7732-18-6"), 512, 201, ""},
            {"7732 18 5", cas("7732 18 5"), 512, 202, ""},
            {"ab-cd", cas("ab-cd"), 512, 202, ""},
            {"empty", cas(""), 512, 203, ""},
            {"1-2-3", cas("1-2-3"), 512, 203, ""},
            {"four digits", cas("12-3-0"), 512, 203, ""},
            {"five digits", cas("50-00-0"), 0, 0, ""},
            {"ten digits", cas("1234567-89-5"), 0, 0, ""},
            {"eleven digits", cas("12345678901"), 512, 204, ""},
        },
        "casNumber");
}

TEST(MultiEditFieldValidity, RulesByModuleFieldAndState)
{
    // Module and state are matched case-sensitively: with Facilities, or with state al, no check
    // applies, so the bad ZIP and the bad e-mail pass. A blank ZIP and phone letters pass, but a
    // four-digit ZIP fails. maxNumOccupants refuses only the 20-digit value, not -12. dateSigned
    // becomes 3/5/2024; date01 becomes 2024-03-05 in HI but stays as given in CO. number02 refuses
    // 1.5 only in NH.
    const struct {
        const char* module;
        const char* field;
        const char* state;
        const char* value;
        bool valid;
        const char* normalized;  // nullptr: the value unchanged
    } cases[] = {
        {"phones", "phoneNumber", "", "anything", true, nullptr},
        {"Facilities", "streetAddressZipcode", "", "bad", true, nullptr},
        {"facilities", "streetAddressZipcode", "", "   ", true, nullptr},
        {"facilities", "phone", "", "letters only", true, nullptr},
        {"facilities", "latitude", "", "45.5", true, "45.5"},
        {"facilities", "latitude", "", "north", false, nullptr},
        {"facilities", "longitude", "", "east", false, nullptr},
        {"facilities", "streetAddressZipcode", "", "1234", false, nullptr},
        {"facilities", "maxNumOccupants", "", "-12", true, nullptr},
        {"facilities", "maxNumOccupants", "", "12345678901234567890", false, nullptr},
        {"facilities", "maxNumOccupants", "", "1234567890123456789", true, nullptr},
        {"facilities", "dateSigned", "", "2024-03-05", true, "3/5/2024"},
        {"facilities", "dateSigned", "", "no date", false, nullptr},
        {"facilities", "date01", "HI", "3/5/2024", true, "2024-03-05"},
        {"facilities", "date01", "CO", "3/5/2024", true, nullptr},
        {"facilities", "text06", "AL", "a@b.com;c@d.com", true, nullptr},
        {"facilities", "text06", "AL", "nope", false, nullptr},
        {"facilities", "text06", "al", "nope", true, nullptr},
        {"chemicals", "number02", "NH", "1.5", false, nullptr},
        {"chemicals", "number02", "CO", "1.5", true, nullptr},
        {"chemicals", "number01", "NH", "1.5", true, nullptr},
        {"chemicals", "casNumber", "", "7732-18-6", false, nullptr},
        {"chemicals", "casNumber", "", "7732-18-5", true, nullptr},
        {"contacts", "email", "", "x", false, nullptr},
    };
    for (const auto& c : cases) {
        // Preset to "stale" so the rows show the call always writes the out value. It holds the
        // normalized form where there is one, otherwise the input itself, even when the input is
        // invalid.
        std::string normalized = "stale";
        const bool valid = Checks::IsMultiEditFieldValueValid(c.module, c.field, c.state, c.value, normalized);
        EXPECT_EQ(valid, c.valid) << c.module << " " << c.field << " " << c.state << " " << c.value;
        EXPECT_EQ(normalized, c.normalized ? c.normalized : c.value) << c.field << " " << c.value;
    }
    std::string normalized;
    // A latitude given as 45, 30' 0" and S is converted: 45 + 30/60 = 45.5, negated for south.
    // Only the first five characters are compared, so trailing digits of the formatted number do
    // not matter.
    EXPECT_TRUE(Checks::IsMultiEditFieldValueValid("facilities", "latitude", "", "45\xC2\xB0 30' 0\" S", normalized));
    EXPECT_EQ(normalized.substr(0, 5), "-45.5");
}

TEST(ValidationDiagnosticLine, FlagNamesSpecialTypeAndLineBreaks)
{
    // Flag names are joined with +. 0 gives VALID, and so does 16, which has no name of its own
    // here.
    EXPECT_EQ(ValidationFlagNames(257), "MISSING_VALUE_WARNING+MISSING_VALUE_ERROR");
    EXPECT_EQ(ValidationFlagNames(0), "VALID");
    EXPECT_EQ(ValidationFlagNames(16), "VALID");
    Problem problem("chemicals", "chemName");
    problem.moduleItemName = "Acid\r\nBase, mixed";
    problem.moduleItemIndex = 2;
    problem.flags = 1024;
    problem.specialType = 404;
    // Fields in order: facility id, module, item index, item name, empty submodule, submodule
    // index 0, empty submodule item name, field, flag names, special type. The CR LF pair becomes
    // one literal \n, and the comma in the name is written as is. A type id without a name prints
    // as the number with a fixed note.
    EXPECT_EQ(FormatValidationProblemLine("F1", problem),
              "F1,chemicals,2,Acid\\nBase, mixed,,0,,chemName,INVALID_VALUE_ERROR,404 (could not "
              "find id string for this validation special problem type value)\n");
    problem.specialType = 106;
    // A type id with a name is printed by that name at the end of the line.
    EXPECT_NE(FormatValidationProblemLine("F1", problem).find(",VPST_DUPLICATE_UT_STATE_ID\n"), std::string::npos);
}

}  // namespace
