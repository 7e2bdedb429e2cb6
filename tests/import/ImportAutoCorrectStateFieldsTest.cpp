// ImportAutoCorrectStateFieldsTest.cpp
//
// The correction of imported state fields: each case sets one column of one
// state, corrects the record and expects the column's value and the labels
// of the fields that were emptied.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/InvoraApplication.h"
#include "records/EpcraChemical.h"
#include "records/EpcraFacility.h"
#include "records/StateFields.h"

namespace {

// Label expected when Florida's text column 3 holds an answer that is not recognized and is
// emptied, as in the "maybe" case below.
const char kFlPlan[] = "Does your facility have a written emergency response plan?";

// One row of a table: a state code, a 1-based text column, the imported value, the value expected
// after correction, and the labels expected for emptied fields, in order. The state code is given
// as written; cases such as "fl" and "ak" show that lowercase codes get the same rules.
struct TextCase {
    const char* state;
    int column;  // 1 for "text01"
    const char* value;
    const char* expected;
    std::vector<std::string> messages;
};

}  // namespace

TEST(ImportAutoCorrectStateFields, FacilityTextColumns)
{
    // An unrecognized answer is emptied and its field's label reported, while an empty input stays
    // empty with no label. A state or column without a rule keeps its value unchanged ("AL",
    // "maybe"). Rhode Island rewrites "3", "lepc 3" and "LEPC-3" to "LEPC 3" but keeps "03" and
    // "6". Vermont's column 6 becomes "State Wide LEPC" whatever it held, even when empty.
    const TextCase cases[] = {
        {"FL", 3, "Y", "Yes", {}},
        {"fl", 3, "Y", "Yes", {}},
        {"FL", 3, "maybe", "", {kFlPlan}},
        {"FL", 3, "", "", {}},
        {"FL", 4, "no", "No", {}},
        {"FL", 5, "?", "", {"Does your local fire department have an up-to-date pre-plan for your facility?"}},
        {"NM", 6, "no", "No", {}},
        {"TX", 3, "1", "Yes", {}},
        {"TX", 3, "sold", "", {"Facility was Sold, Closed, or No Longer Stores Hazardous Substances"}},
        {"AL", 3, "maybe", "maybe", {}},  // no rule for the column in that state
        {"CO", 1, "Federal Government", "Federal, State, Local Government or University", {}},
        {"CO", 1, "Private Industry", "Other Private Industry/Business", {}},
        {"CO", 1, "oil and gas", "Oil and Gas", {}},
        {"CO", 1, "Mining", "Mining", {}},
        {"HI", 6, "oahu", "Oahu", {}},
        {"HI", 6, "Big Island", "Big Island", {}},
        {"HI", 7, "000456", "456", {}},
        {"HI", 1, "PAID", "paid", {}},
        {"HI", 2, "complete and paid", "Complete and Paid", {}},
        {"HI", 4, "pdf", "PDF", {}},
        {"RI", 1, "3", "LEPC 3", {}},
        {"RI", 1, "lepc 3", "LEPC 3", {}},
        {"RI", 1, "LEPC-3", "LEPC 3", {}},
        {"RI", 1, "03", "03", {}},
        {"RI", 1, "6", "6", {}},
        {"VT", 6, "", "State Wide LEPC", {}},
        {"VT", 6, "LEPC 2", "State Wide LEPC", {}},
    };
    // The current reporting year is passed so that year-bound answers are not cleared (see
    // FacilityAnswersOfAnotherYear) and only the column rule acts.
    const int year = gQVF.GetDataReportingYear();
    for (const auto& c : cases) {
        // Fresh records are used for each case, so no value or label carries over from one case to
        // the next; every column but the one under test keeps its default.
        EpcraFacility facility;
        EpcraStateFieldsFacilities fields;
        fields.state = c.state;
        // The column is 1-based in the table, so column 1 maps to index 0 and column 7 to index 6.
        fields.textValues[c.column - 1] = c.value;
        std::vector<std::string> messages;
        // The labels of emptied fields are appended to messages, which starts empty here, so the
        // comparison below sees only this case's labels.
        gQVF.ImportAutoCorrectStateFieldsFacilities(fields, year, facility, messages);
        EXPECT_EQ(fields.textValues[c.column - 1], c.expected)
            << c.state << " text" << c.column << " \"" << c.value << '"';
        EXPECT_EQ(messages, c.messages) << c.state << " text" << c.column << " \"" << c.value << '"';
        // The state code is matched without regard to case but never rewritten: "fl" stays "fl".
        EXPECT_EQ(fields.state, c.state);
    }
}

TEST(ImportAutoCorrectStateFields, FacilityAnswersOfAnotherYear)
{
    const int year = gQVF.GetDataReportingYear();
    // The same records are corrected once as a file of the current year and once as a file of the
    // year before; sameYear picks the expectation in each pass.
    for (int fileYear : {year, year - 1}) {
        const bool sameYear = fileYear == year;
        EpcraFacility facility;
        // facility and messages are shared by the Hawaii and Ohio calls of one pass, so the final
        // check proves neither call reports a label for clearing.
        std::vector<std::string> messages;

        EpcraStateFieldsFacilities hawaii;
        hawaii.state = "HI";
        // Text indexes 0 to 4 hold year-bound answers; index 5 holds the island and index 6 the
        // facility ID, which survive a change of year.
        hawaii.textValues = {"paid", "Closed", "Old Name", "PDF", "a note", "Maui", "0042", "", "", ""};
        hawaii.dateValues[0] = "2023-02-01";
        hawaii.dateValues[1] = "2023-03-01";
        gQVF.ImportAutoCorrectStateFieldsFacilities(hawaii, fileYear, facility, messages);
        // The first five text columns, and both dates below, are emptied only when the file's year
        // differs from the reporting year.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(hawaii.textValues[i].empty(), !sameYear) << "HI text index " << i << " year " << fileYear;
        EXPECT_EQ(hawaii.dateValues[0].empty(), !sameYear);
        EXPECT_EQ(hawaii.dateValues[1].empty(), !sameYear);
        EXPECT_EQ(hawaii.textValues[5], "Maui");
        // In both years "0042" loses its leading zeros, becoming "42", just as the Hawaii ID
        // corrector does.
        EXPECT_EQ(hawaii.textValues[6], "42");

        EpcraStateFieldsFacilities ohio;
        ohio.state = "OH";
        // For Ohio, bool indexes 3 and 5 and text indexes 2 and 7 are reset for a file of another
        // year, while text index 0 is kept in both passes.
        ohio.boolValues[3] = 1;
        ohio.boolValues[5] = 1;
        ohio.textValues[2] = "Old Plant";
        ohio.textValues[7] = "Old Owner";
        ohio.textValues[0] = "kept";
        gQVF.ImportAutoCorrectStateFieldsFacilities(ohio, fileYear, facility, messages);
        EXPECT_EQ(ohio.boolValues[3], sameYear ? 1 : 0);
        EXPECT_EQ(ohio.boolValues[5], sameYear ? 1 : 0);
        EXPECT_EQ(ohio.textValues[2], sameYear ? "Old Plant" : "");
        EXPECT_EQ(ohio.textValues[7], sameYear ? "Old Owner" : "");
        EXPECT_EQ(ohio.textValues[0], "kept");
        EXPECT_TRUE(messages.empty());
    }
}

TEST(ImportAutoCorrectStateFields, ChemicalTextColumns)
{
    // Georgia's column 2 is not corrected as a frequency, but its column 4 is. Texas has no rule
    // for column 4. "ak" shows that a lowercase code still matches its state.
    const TextCase cases[] = {
        {"FL", 5, "weekly", "Weekly", {}},
        {"FL", 5, "every week", "", {"Frequency of Shipments"}},
        {"NC", 3, "not shipped", "Not Shipped", {}},
        {"NC", 3, "sometimes", "", {"Frequency of Shipments"}},
        {"OH", 4, "EHS", "Extremely Hazardous Substance (EHS)", {}},
        {"OH", 4, "Below Reporting Thresholds", "Voluntary (below threshold)", {}},
        {"OH", 4, "hazardous chemical", "Hazardous Chemical", {}},
        {"OH", 4, "other", "other", {}},
        {"RI", 2, "week", "Week", {}},
        {"MA", 2, "month", "Month", {}},
        {"VT", 2, "fortnight", "fortnight", {}},
        {"GA", 2, "week", "week", {}},  // Georgia's column 2 is not a frequency
        {"GA", 4, "liquid", "Liquid", {}},
        {"ak", 4, "GAS", "Gas", {}},
        {"TX", 4, "liquid", "liquid", {}},
    };
    for (const auto& c : cases) {
        EpcraChemical chemical;
        EpcraStateFieldsChemicals fields;
        fields.state = c.state;
        fields.textValues[c.column - 1] = c.value;
        std::vector<std::string> messages;
        // A fixed year, 2020, is passed; the expectations here depend only on the state and
        // column.
        gQVF.ImportAutoCorrectStateFieldsChemicals(fields, 2020, chemical, messages);
        EXPECT_EQ(fields.textValues[c.column - 1], c.expected)
            << c.state << " text" << c.column << " \"" << c.value << '"';
        EXPECT_EQ(messages, c.messages) << c.state << " text" << c.column << " \"" << c.value << '"';
    }
}

TEST(ImportAutoCorrectStateFields, RhodeIslandLepcRewritesItsArgument)
{
    std::string lepc = "2";
    // The corrector both returns the corrected text and writes it back into its argument, so "2"
    // becomes "LEPC 2" in both places.
    EXPECT_EQ(InvoraApplication::ImportAutoCorrectRILepc(lepc), "LEPC 2");
    EXPECT_EQ(lepc, "LEPC 2");
}
