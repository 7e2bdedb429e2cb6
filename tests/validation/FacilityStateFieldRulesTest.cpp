// FacilityStateFieldRulesTest.cpp
//
// The facility state-field rules of the nineteen states, one table: each row
// starts from a facility that passes its state's rules, changes a few values
// and expects exactly the listed problems, in order.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/InvoraApplication.h"
#include "records/EpcraFacility.h"
#include "util/NumberText.h"
#include "util/TextHelpers.h"
#include "validation/FacilityStateFieldRules.h"
#include "validation/FacilityValidationInfo.h"

namespace {

using Problem = DatabaseRecord::ValidationProblem;

// Only flags, special type and field name vary between rows; the test checks every other field of
// a state-field problem against fixed values.
struct Expected {
    uint32_t flags;
    uint32_t specialType;
    const char* fieldName;
};

// One row: the state code handed to the rules as given, the changes made after that state's
// baseline, and the problems expected, in order.
struct Case {
    const char* state;
    const char* changes;  // "column=value" joined by "|"
    std::vector<Expected> expected;
};

// Values every rule of the state accepts.
const char* BaselineFor(const std::string& state)
{
    // Each baseline satisfies every rule of its state, so a row's changes alone explain its
    // problems; states not listed here, such as Arkansas, Ohio and Maine, pass with empty fields,
    // and the code is matched exactly, so " al " finds no baseline.
    static const std::pair<const char*, const char*> kBaselines[] = {
        {"AL", "text06=office@example.com|text05=123456"},
        {"CO", "text02=Acme|text01=Retail Motor Fuel Outlet"},
        {"CT",
         "text01=Acme|text02=Agricultural|text03=Hartford LEPC|text04=Hartford FD|"
         "bool01=1|bool02=1|attachments=1"},
        {"GA", "text01=Yes|text02=Route 9 from the north gate"},
        {"HI", "text06=Oahu|text07=12345|feesTotal=200"},
        {"ID", "text01=office@example.com"},
        {"NC", "text02=Acme|text03=Educational|number02=0|number03=1|number04=2|text01=No"},
        {"NH", "text01=ehs@example.com|bool01=1|attachments=1"},
        {"NM", "text01=Owner Inc"},
        {"RI", "text02=No"},
        {"TX", "text03=No|text01=12345|text02=RN123456789|text04=CN123456789"},
        {"VA", "text01=Yes|attachments=1"},
        {"VT", "text06=State Wide LEPC"},
        {"WY", "text01=No"},
    };
    for (const auto& baseline : kBaselines)
        if (state == baseline.first)
            return baseline.second;
    // An empty string applies no changes and leaves the new facility's state fields as
    // constructed.
    return "";
}

// $YEAR and $NEXTYEAR stand for the data reporting year and the one after.
std::string ExpandYears(std::string value)
{
    // With a reporting year of 2024, $YEAR-12-31 becomes 2024-12-31, which the Texas date rows
    // accept, and $NEXTYEAR-01-01 becomes 2025-01-01, which they reject; the rows follow whatever
    // year the application object reports.
    const int year = gQVF.GetDataReportingYear();
    value = CopyReplaceInString(value, "$NEXTYEAR", IntToString(year + 1).c_str());
    return CopyReplaceInString(value, "$YEAR", IntToString(year).c_str());
}

// Applies one change: textNN, dateNN and boolNN write index NN-1 of the matching state-field
// array, numberNN does the same after its six-letter prefix, and the other columns set facility
// fields or list sizes.
void ApplyChange(EpcraFacility& facility, const std::string& change)
{
    EpcraStateFieldsFacilities& fields = facility.stateFieldsFacilities;
    // clear empties the state fields, so a row that starts with it tests the rules against nothing
    // filled in.
    if (change == "clear") {
        fields.Clear();
        return;
    }
    const size_t equals = change.find('=');
    // ASSERT_NE returns from this void function when it fails, so a change without '=' is reported
    // and skipped.
    ASSERT_NE(equals, std::string::npos) << change;
    const std::string column = change.substr(0, equals);
    const std::string value = ExpandYears(change.substr(equals + 1));
    // text06 gives stoi("06") - 1 = 5, and number02 with prefix length 6 gives 1; at() throws for
    // an index beyond the array instead of writing past it.
    auto index = [&](size_t prefix) { return std::stoi(column.substr(prefix)) - 1; };
    // rfind with position 0 looks for the prefix only at the start, so this tests whether the
    // column begins with text.
    if (column.rfind("text", 0) == 0) {
        fields.textValues.at(index(4)) = value;
        return;
    }
    // Dates stay text, so malformed ones such as 2020/02/02 or 12/01/2023 reach the rules as
    // written.
    if (column.rfind("date", 0) == 0) {
        fields.dateValues.at(index(4)) = value;
        return;
    }
    // An empty value gives EMPTY_NUMERIC_VALUE, so "feesTotal=" leaves the fee unset rather than
    // zero; text and date columns return before this line, so their values need not parse as
    // numbers.
    const double number = value.empty() ? EMPTY_NUMERIC_VALUE : std::stod(value);
    // Booleans are int8_t, so -1 and 2 can be set to test values other than 0 and 1; below=N marks
    // the first N chemicals and needs an earlier chemicals=M with M at least N, or at() throws.
    if (column.rfind("bool", 0) == 0)
        fields.boolValues.at(index(4)) = static_cast<int8_t>(number);
    else if (column.rfind("number", 0) == 0)
        fields.numberValues.at(index(6)) = number;
    else if (column == "feesTotal")
        facility.feesTotal = number;
    else if (column == "subjectToEmergencyPlanning302")
        facility.subjectToEmergencyPlanning302 = static_cast<int8_t>(number);
    else if (column == "attachments")
        facility.attachments.resize(static_cast<size_t>(number));
    else if (column == "chemicals")
        facility.chemicals.resize(static_cast<size_t>(number));
    else if (column == "below")
        for (size_t i = 0; i < static_cast<size_t>(number); ++i)
            facility.chemicals.at(i).belowReportingThresholds = true;
    else
        FAIL() << "unknown column " << column;
}

// Splits on '|' and applies the pieces left to right, skipping empty ones, so a later change
// overrides an earlier one and "" changes nothing.
void ApplyChanges(EpcraFacility& facility, const std::string& changes)
{
    std::stringstream stream(changes);
    std::string change;
    while (std::getline(stream, change, '|'))
        if (!change.empty())
            ApplyChange(facility, change);
}

// The baseline is looked up with the row's state code exactly as written, and the row's changes go
// on top; only the state-field rules run, with facts drawn from the facility's own attachment and
// chemical lists.
std::vector<Problem> RunRules(const Case& c)
{
    EpcraFacility facility;
    ApplyChanges(facility, BaselineFor(c.state));
    ApplyChanges(facility, c.changes);
    std::vector<Problem> problems;
    // The template arrives from the identifier rules with a child row named.
    Problem problem("facilities", "facilityName");
    problem.submodule = "facilityIds";
    problem.submoduleItemIndex = 2;
    problem.submoduleItemName = "NAICS";
    ValidateFacilityStateFields(facility, problems, problem, c.state,
                                GetFacilityStateFieldFacts(facility, nullptr, nullptr));
    // The template must come back with special type 0 and no custom text, so the rules leave no
    // setting on it for the caller's later problems.
    EXPECT_EQ(problem.specialType, 0u);
    EXPECT_EQ(problem.customText, "");
    return problems;
}

// The table is built on the first call and kept for the rest of the process.
const std::vector<Case>& Cases()
{
    // Rows are grouped by state; for example, Alabama's text05 accepts 7 and 123456 but rejects
    // 012345, 1234567 and 12a, and the " al " row, which has no baseline, still runs Alabama's
    // rules, so the rules normalise the code where the baseline lookup does not; the last three
    // rows show that a state without rules, a three-letter code and an empty code produce nothing.
    static const std::vector<Case> kCases = {
        // Alabama
        {"AL", "", {}},
        {"AL", "text06=", {{256, 0, "text06"}}},
        {"AL", "text06=not an address", {{512, 0, "text06"}}},
        {"AL", "text05=", {{256, 0, "text05"}}},
        {"AL", "text05=012345", {{512, 116, "text05"}}},
        {"AL", "text05=1234567", {{512, 116, "text05"}}},
        {"AL", "text05=12a", {{512, 116, "text05"}}},
        {"AL", "text05=7", {}},
        {" al ", "text06=", {{256, 0, "text06"}, {256, 0, "text05"}}},
        // Arkansas and Oklahoma share their rules
        {"AR", "", {}},
        {"AR", "text01=Maybe", {{1024, 0, "text01"}}},
        {"AR", "text03=Yes; Small Quantity Generator (SQG)", {}},
        {"AR", "text03=Yes", {{1024, 0, "text03"}}},
        {"AR", "text06=no|text07=2023-05-01", {{1024, 158, ""}}},
        {"AR", "text06=no|text08=NRC-1234", {{1024, 159, ""}}},
        {"AR", "text06=Yes|text07=2023-05-01|text08=NRC-1234", {}},
        {"OK", "text06=No|text07=2023-05-01|text08=NRC-1", {{1024, 158, ""}, {1024, 159, ""}}},
        {"OK", "text02=maybe|text04=no|text05=YES", {{1024, 0, "text02"}}},
        // Colorado
        {"CO", "", {}},
        {"CO", "text02=  ", {{256, 0, "text02"}}},
        {"CO", "text01=", {{256, 0, "text01"}}},
        {"CO", "text01=Mining", {{1024, 0, "text01"}}},
        {"CO", "text01=Oil and Gas", {{1024, 162, ""}}},
        {"CO", "text01=oil and gas|bool05=1", {}},
        {"CO", "bool03=1", {{1024, 140, ""}}},
        {"CO", "bool02=1", {{1024, 140, ""}}},
        {"CO", "text01=Oil and Gas|bool01=1", {{1024, 162, ""}}},
        {"CO", "text01=Oil and Gas|bool06=1", {{1024, 162, ""}}},
        {"CO", "text01=Agriculture", {{1024, 163, ""}}},
        {"CO", "text01=Agriculture|bool08=1", {}},
        {"CO", "bool09=1", {{1024, 141, ""}}},
        {"CO", "bool07=1", {{1024, 141, ""}}},
        {"CO", "text01=Agriculture|bool10=1", {{1024, 163, ""}}},
        {"CO", "bool06=1", {}},
        {"CO", "bool01=-1", {{1024, 0, "bool01"}}},
        {"CO", "bool01=1", {}},
        {"CO", "bool01=2", {{1024, 0, "bool01"}}},
        // Connecticut
        {"CT", "", {}},
        {"CT", "text01=", {{256, 194, "text01"}}},
        {"CT", "text02=", {{256, 195, "text02"}}},
        {"CT", "text02=Factory", {{1024, 195, "text02"}}},
        {"CT", "text03=", {{256, 196, "text03"}}},
        {"CT", "text04=\t ", {{256, 197, "text04"}}},
        {"CT", "bool01=0", {{1024, 198, "bool01"}}},
        {"CT", "bool02=-1", {{1024, 199, "bool02"}}},
        {"CT", "attachments=0", {{1024, 400, ""}, {1024, 401, ""}}},
        {"CT", "attachments=0|bool01=0", {{1024, 198, "bool01"}, {1024, 401, ""}}},
        // Florida
        {"FL", "text03=Yes|text04=No|text05=yes", {}},
        {"FL", "text03=maybe", {{1024, 0, "text03"}}},
        {"FL", "text04=Y", {{1024, 0, "text04"}}},
        {"FL", "text05= Yes", {{1024, 0, "text05"}}},
        // Georgia
        {"GA", "", {}},
        {"GA", "text01=Perhaps", {}},
        {"GA", "text01=", {{256, 178, "text01"}}},
        {"GA", "text02=", {{256, 179, "text02"}}},
        // Hawaii
        {"HI", "", {}},
        {"HI", "text06=", {{256, 0, "text06"}}},
        {"HI", "text06=Guam", {{1024, 0, "text06"}}},
        {"HI", "text07=", {{256, 0, "text07"}}},
        {"HI", "text07=01234", {{1024, 166, "text07"}}},
        {"HI", "text07=12a", {{1024, 166, "text07"}}},
        {"HI", "text07=123456789012345678901234567890", {}},
        {"HI", "feesTotal=", {{1024, 129, "feesTotal"}}},
        {"HI", "feesTotal=0", {{1024, 129, "feesTotal"}}},
        {"HI", "feesTotal=200.5", {{1024, 129, "feesTotal"}}},
        {"HI", "bool01=1", {{1024, 130, "feesTotal"}}},
        {"HI", "bool01=1|feesTotal=0", {}},
        {"HI", "chemicals=2|below=2", {{1024, 165, "feesTotal"}}},
        {"HI", "chemicals=2|below=2|feesTotal=0", {}},
        {"HI", "chemicals=2|below=1", {}},
        {"HI", "text01=paid|text02=Pending|text04=PDF", {}},
        {"HI", "text01=Unpaid", {{1024, 0, "text01"}}},
        {"HI", "text02=Done", {{1024, 0, "text02"}}},
        {"HI", "text04=Fax", {{1024, 0, "text04"}}},
        {"HI", "date01=2022-12-31", {{1024, 0, "date01"}}},
        {"HI", "date01=2023-01-01", {}},
        {"HI", "date01=1899-06-30", {{1024, 0, "date01"}, {1024, 0, "date01"}}},
        {"HI", "date02=12/01/2023", {{512, 0, "date02"}}},
        {"HI", "date02=2022-01-01", {{1024, 0, "date02"}}},
        // Idaho
        {"ID", "", {}},
        {"ID", "text01=", {{256, 0, "text01"}}},
        {"ID", "text01=office at example", {{512, 0, "text01"}}},
        // Maine: only the fee total
        {"ME", "", {}},
        {"ME", "feesTotal=-1", {}},
        {"ME", "feesTotal=0", {{4, 147, "feesTotal"}}},
        {"ME", "clear|text01=", {}},
        // North Carolina
        {"NC", "", {}},
        {"NC",
         "clear",
         {{256, 0, "text02"},
          {256, 0, "text03"},
          {256, 185, "number02"},
          {256, 186, "number03"},
          {256, 187, "number04"},
          {256, 188, "text01"}}},
        {"NC", "text03=Factory", {{1024, 0, "text03"}}},
        {"NC", "subjectToEmergencyPlanning302=1|bool01=1", {{255, 193, ""}}},
        {"NC", "subjectToEmergencyPlanning302=1|bool01=1|attachments=1", {}},
        {"NC", "subjectToEmergencyPlanning302=0|bool01=1", {}},
        {"NC", "number02=3", {{256, 185, "number02"}}},
        {"NC", "number03=1.5", {{256, 186, "number03"}}},
        {"NC", "number04=-1", {{256, 187, "number04"}}},
        {"NC", "text01=", {{256, 188, "text01"}}},
        {"NC", "text01=Maybe", {{1024, 188, "text01"}}},
        {"NC", "text01=Unknown", {}},
        {"NC", "text01=yes; small quantity generator (sqg)|text04=NC123", {{1024, 189, "bool02"}}},
        {"NC", "text01=Yes; Large Quantity Generator (LQG)|bool02=1|text04=NC123", {{1024, 190, ""}}},
        {"NC", "text01=Yes; Large Quantity Generator (LQG)|bool02=1|text04=NC123|attachments=1", {}},
        {"NC", "text01=Yes; Large Quantity Generator (LQG)|bool02=1|attachments=1", {{256, 191, "text04"}}},
        {"NC", "text01=Yes; Small Quantity Generator (SQG)", {{1024, 189, "bool02"}, {256, 191, "text04"}}},
        {"NC", "text08=Yes", {{256, 192, "date01"}}},
        {"NC", "text08=yes|date01=2020-02-02", {}},
        {"NC", "text08=Yes|date01=2020/02/02", {{512, 192, "date01"}}},
        {"NC", "text08=No", {}},
        // New Hampshire
        {"NH", "", {}},
        {"NH", "text01=", {{256, 182, "text01"}}},
        {"NH", "text01=not an address", {}},
        {"NH", "bool01=-1", {{1024, 183, "bool01"}}},
        {"NH", "attachments=0", {{1024, 184, ""}}},
        // New Mexico
        {"NM", "", {}},
        {"NM", "text06=Maybe", {{1024, 0, "text06"}}},
        {"NM", "text06=yes", {}},
        {"NM", "text01=", {{256, 0, "text01"}}},
        {"NM", "number02=0", {{1024, 155, "number02"}}},
        {"NM", "number02=2.5", {{512, 0, "number02"}}},
        {"NM", "number02=-2", {{1024, 0, "number02"}}},
        {"NM", "number02=3", {}},
        {"NM", "number02=1", {}},
        // Ohio
        {"OH", "", {}},
        {"OH", "bool01=1|bool03=1", {{1024, 132, ""}}},
        {"OH", "bool02=1", {}},
        {"OH", "bool02=-1", {{1024, 0, "bool02"}}},
        {"OH", "bool01=2", {{1024, 0, "bool01"}}},
        {"OH", "bool05=1", {{4, 173, "bool05"}}},
        {"OH", "bool05=1|attachments=1", {}},
        {"OH", "bool07=1", {{4, 176, "bool07"}}},
        {"OH", "bool04=-1|bool06=-1", {{1024, 0, "bool04"}, {1024, 0, "bool06"}}},
        {"OH", "text03=Old Name", {{1024, 138, ""}}},
        {"OH", "text03=Old Name|bool04=1", {}},
        {"OH", "text03=Old Name|bool04=-1", {{1024, 0, "bool04"}}},
        {"OH", "text08=Old Owner", {{1024, 139, ""}}},
        // Rhode Island
        {"RI", "", {}},
        {"RI", "text01=LEPC 9", {{1024, 0, "text01"}}},
        {"RI", "text02=", {{256, 180, "text02"}}},
        {"RI", "text02=Maybe", {{1024, 180, "text02"}}},
        {"RI", "text02=Yes", {{1024, 181, "text03"}}},
        {"RI", "text02=yes|text03=City Water", {}},
        // Texas
        {"TX", "", {}},
        {"TX", "bool01=-1", {{1024, 0, "bool01"}}},
        {"TX", "bool03=2", {{1024, 0, "bool03"}}},
        {"TX", "text05=Maybe", {{1024, 0, "text05"}}},
        {"TX", "date02=$NEXTYEAR-01-01", {{1024, 0, "date02"}}},
        {"TX", "date02=$YEAR-12-31", {}},
        {"TX", "text03=", {{256, 0, "text03"}}},
        {"TX", "text03=YES", {{256, 0, "date01"}}},
        {"TX", "text03=Yes|date01=$YEAR-06-30", {}},
        {"TX", "date01=$NEXTYEAR-01-01", {{1024, 0, "date01"}}},
        {"TX", "date01=$YEAR-12-31", {}},
        {"TX", "text01=", {{256, 0, "text01"}}},
        {"TX", "text01=1234", {{1024, 144, ""}}},
        {"TX", "text01=1234567", {{1024, 144, ""}}},
        {"TX", "text01=123456", {}},
        {"TX", "text02=rn123456789", {}},
        {"TX", "text02=RN12345678", {{1024, 145, ""}}},
        {"TX", "text02=RN1234567890", {{1024, 145, ""}}},
        {"TX", "text02=RX123456789", {{1024, 145, ""}}},
        {"TX", "text02=", {{256, 0, "text02"}}},
        {"TX", "text04=cn123456789", {}},
        {"TX", "text04=CN1234567890", {{1024, 146, ""}}},
        {"TX", "text04=CN12345678", {{1024, 146, ""}}},
        {"TX", "text04=", {{256, 0, "text04"}}},
        // Virginia
        {"VA", "", {}},
        {"VA", "text01=No", {{256, 174, ""}}},
        {"VA", "text01=", {{256, 174, ""}}},
        {"VA", "text01=YES|attachments=0", {{256, 175, ""}}},
        // Vermont
        {"VT", "", {}},
        {"VT", "text06=", {{256, 0, "text06"}}},
        {"VT", "text06=Any LEPC at all", {}},
        // Wyoming
        {"WY", "", {}},
        {"WY", "text01=", {{256, 403, ""}}},
        {"WY", "text01=Perhaps", {}},
        // States without rules, and codes that are not whole two-letter codes
        {"MA", "clear", {}},
        {"ALA", "clear", {}},
        {"", "clear", {}},
    };
    return kCases;
}

// Runs every row; SCOPED_TRACE tags failures with the state and changes, and ASSERT_EQ on the
// count ends the test at the first row whose count differs, before the loop below could read past
// the expected list.
TEST(FacilityStateFieldRules, EveryStateRule)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(std::string(c.state) + " [" + c.changes + "]");
        const std::vector<Problem> problems = RunRules(c);
        ASSERT_EQ(problems.size(), c.expected.size());
        for (size_t i = 0; i < problems.size(); ++i) {
            // Adds the problem's index beneath the row's trace in any failure message.
            SCOPED_TRACE("problem " + std::to_string(i));
            const Problem& p = problems[i];
            EXPECT_EQ(p.flags, c.expected[i].flags);
            EXPECT_EQ(p.specialType, c.expected[i].specialType);
            EXPECT_EQ(p.fieldName, c.expected[i].fieldName);
            // Every state-field problem must sit in the facilities module under
            // stateFieldsFacilities, the pair FacilityProblems in the other table uses to leave
            // these out.
            EXPECT_EQ(p.module, "facilities");
            EXPECT_EQ(p.submodule, "stateFieldsFacilities");
            // No item index, item name or texts: the template's NAICS child row must not show
            // through.
            EXPECT_EQ(p.submoduleItemIndex, 0);
            EXPECT_EQ(p.submoduleItemName, "");
            EXPECT_EQ(p.customText, "");
            EXPECT_EQ(p.customDetailsText, "");
        }
    }
}

// The whole-database revalidation passes summaries instead of child rows;
// they take the place of the child lists, whatever those hold.
TEST(FacilityStateFieldRules, FactsComeFromSummariesWhenGiven)
{
    // The lists hold two attachments and one chemical throughout, so any later count that differs
    // comes from the summaries.
    EpcraFacility facility;
    facility.attachments.resize(2);
    facility.chemicals.resize(1);

    // With null summaries, the count comes from the attachment list, and the one chemical is not
    // yet below thresholds.
    FacilityStateFieldFacts own = GetFacilityStateFieldFacts(facility, nullptr, nullptr);
    EXPECT_EQ(own.attachmentCount, 2);
    EXPECT_FALSE(own.allChemicalsBelowThresholds);
    facility.chemicals[0].belowReportingThresholds = true;
    // With its only chemical marked below, all chemicals are below.
    EXPECT_TRUE(GetFacilityStateFieldFacts(facility, nullptr, nullptr).allChemicalsBelowThresholds);

    FacilityAttachmentInfo attachments;
    FacilityChemicalInfo chemicals;
    // Default summaries win over the lists: 0 attachments although the list holds two, and the
    // chemical facts ignore the one marked chemical.
    FacilityStateFieldFacts summary = GetFacilityStateFieldFacts(facility, &attachments, &chemicals);
    EXPECT_EQ(summary.attachmentCount, 0);
    EXPECT_FALSE(summary.allChemicalsBelowThresholds);  // no chemicals at all

    // 255 attachments passes through unchanged; 2 of 3 chemicals below is not all.
    attachments.numAttachments = 255;
    chemicals.numChemicals = 3;
    chemicals.numBelowThresholds = 2;
    summary = GetFacilityStateFieldFacts(facility, &attachments, &chemicals);
    EXPECT_EQ(summary.attachmentCount, 255);
    EXPECT_FALSE(summary.allChemicalsBelowThresholds);
    // 3 of 3 below makes all chemicals below.
    chemicals.numBelowThresholds = 3;
    EXPECT_TRUE(GetFacilityStateFieldFacts(facility, &attachments, &chemicals).allChemicalsBelowThresholds);
}

}  // namespace
