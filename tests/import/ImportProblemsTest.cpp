// ImportProblemsTest.cpp
//
// The import's problem categories and counts: the 28 categories with their
// kinds and texts, the cap of kept problems and of logged ones, the reset,
// and their JSON.
#include <algorithm>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "ImportCoreFixture.h"
#include "util/ChunkedFile.h"
#include "util/GenericTreeElement.h"

namespace importcore {

using ImportProblems = ImportCoreTest;

// Reset must leave a category at each index whose type equals that index, so the categories sit in
// type order, each empty and with no overflow.
TEST_F(ImportProblems, ResetBuildsTheCategoriesInNumberOrderWithTheirKinds)
{
    ASSERT_EQ(gQVF._importProblemCategories.size(), 28u);
    // Ascending list of the error types, each followed by a space, matching how the loop below
    // appends each error type it finds.
    const std::string errors = "0 1 3 4 5 6 7 8 12 13 ";
    std::string found;
    for (int type = 0; type < 28; ++type) {
        EXPECT_EQ(Category(type).type, type);
        EXPECT_TRUE(Category(type).problems.empty());
        EXPECT_EQ(Category(type).overflowCount, 0);
        if (Category(type).isError)
            found += std::to_string(type) + " ";
    }
    EXPECT_EQ(found, errors);
    EXPECT_EQ(Category(0).description, "NN fileSN could not be found/opened");
    EXPECT_EQ(Category(13).description, "NN record IDSN appearSV earlier in this import file (duplicate record IDs)");
    EXPECT_EQ(Category(27).description, "NN file attachmentSN could not be copied and WW skipped");
    // rfind with position 0 is a prefix test: only the start of category 9's text is pinned, up to
    // its opening parenthesis.
    EXPECT_EQ(
        Category(9).description.rfind("NN instanceSN of state fields not supported by Invora 2024 WW skipped. (", 0),
        0u);
    // Category 11's text holds links, so it is checked by its prefix and two fragments, and the
    // whole text is printed on any failure.
    const std::string& nonStandard = Category(11).description;
    EXPECT_EQ(nonStandard.rfind("NN record IDSN HH a <a href=\"", 0), 0u) << nonStandard;
    EXPECT_NE(nonStandard.find("target=\"_blank\">non-standard format</a>. TTC IDSN will work in Invora 2024 but AI "
                               "incompatible with the <a href=\""),
              std::string::npos)
        << nonStandard;
    EXPECT_NE(nonStandard.find("target=\"_blank\">Quentabase software</a>."), std::string::npos) << nonStandard;
}

TEST_F(ImportProblems, KeepsTheFirstHundredAndCountsTheRest)
{
    // Each case gives the problems added, the problems kept and the overflow count; for example,
    // 150 added keeps 100 and counts 50 as overflow.
    const struct {
        int added;
        size_t kept;
        int overflow;
    } cases[] = {{0, 0, 0}, {1, 1, 0}, {100, 100, 0}, {101, 100, 1}, {150, 100, 50}};
    for (const auto& c : cases) {
        // The categories live on the shared gQVF, so each case resets them before adding its own
        // problems.
        gQVF.ResetImportProblemsAndCounts();
        for (int i = 1; i <= c.added; ++i) {
            ImportProblem problem;
            problem.text = "row " + std::to_string(i);
            problem.lineNumber = i;
            // Number-format problems are expected to land in category 22.
            gQVF.AddImportProblem(kImportProblemNumberFormat, problem);
        }
        EXPECT_EQ(Category(22).problems.size(), c.kept) << c.added;
        EXPECT_EQ(Category(22).overflowCount, c.overflow) << c.added;
        if (c.kept > 0) {
            EXPECT_EQ(Category(22).problems.front().text, "row 1");
            EXPECT_EQ(Category(22).problems.back().lineNumber, static_cast<int>(c.kept));
        }
        // Adding to one kind must leave every other category empty.
        for (int other = 0; other < 28; ++other)
            if (other != 22) {
                EXPECT_TRUE(Category(other).problems.empty()) << other;
            }
    }
}

// The import log takes the first 100 problems of each kind, then one line
// saying that the rest are counted, then nothing more of that kind; another
// kind has its own 100.
TEST_F(ImportProblems, LogTakesTheFirstHundredOfEachKindAndOneLineMore)
{
    const std::string further = "... further problems of this kind are counted in the import report but not logged";
    // Each case gives the calls for two kinds, the lines of each expected in the log, and whether
    // each kind ends with the further line; {150, 1} expects 100 number lines, 1 date line and one
    // further line.
    const struct {
        int numberFormat;  // problems of one kind logged, then
        int dateFormat;    // of another
        int numberLines, dateLines;
        bool numberFurther, dateFurther;
    } cases[] = {
        {1, 0, 1, 0, false, false},    {100, 0, 100, 0, false, false}, {101, 0, 100, 0, true, false},
        {102, 0, 100, 0, true, false}, {150, 1, 100, 1, true, false},  {101, 101, 100, 100, true, true},
    };
    for (const auto& c : cases) {
        const std::string where = std::to_string(c.numberFormat) + " and " + std::to_string(c.dateFormat);
        gQVF.ResetImportProblemsAndCounts();
        const std::string path = Write("problems.log", "");
        {
            TextFileObject log(Poco::Path(path), "wb");
            ASSERT_NE(log.file, nullptr);
            // The two kinds are logged alternately, so each kind's limit of 100 is shown to be
            // counted on its own.
            for (int i = 1; i <= std::max(c.numberFormat, c.dateFormat); ++i) {
                if (i <= c.numberFormat)
                    gQVF.LogImportProblem(kImportProblemNumberFormat, "printed", "number " + std::to_string(i), &log);
                if (i <= c.dateFormat)
                    gQVF.LogImportProblem(kImportProblemDateFormat, "printed", "date " + std::to_string(i), &log);
            }
            // Close reports "ok" when the file was written and closed.
            ASSERT_EQ(log.Close(), "ok");
        }
        std::ifstream in(path);
        int numberLines = 0, dateLines = 0, furtherLines = 0;
        std::string lastNumber, lastDate;
        // Lines are sorted by their prefix; any line that is neither kind nor the further line
        // must be blank.
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("number ", 0) == 0) {
                ++numberLines;
                lastNumber = line;
            } else if (line.rfind("date ", 0) == 0) {
                ++dateLines;
                lastDate = line;
            } else if (line == further) {
                ++furtherLines;
            } else {
                EXPECT_EQ(line, "") << where;
            }
        }
        EXPECT_EQ(numberLines, c.numberLines) << where;
        EXPECT_EQ(dateLines, c.dateLines) << where;
        // The bools add up to the number of further lines expected, one per kind that went past
        // 100.
        EXPECT_EQ(furtherLines, int(c.numberFurther) + int(c.dateFurther)) << where;
        // The last number line must be "number 100" when capped, so the log kept the first
        // problems and not the latest.
        if (c.numberLines > 0) {
            EXPECT_EQ(lastNumber, "number " + std::to_string(c.numberLines)) << where;
        }
    }
}

// The log-only kind and the types -1 and 28, outside the 28 categories, must add nothing to any
// category.
TEST_F(ImportProblems, OutOfRangeTypesAreIgnored)
{
    ImportProblem problem;
    problem.text = "log only";
    gQVF.AddImportProblem(kImportProblemLogOnly, problem);
    gQVF.AddImportProblem(static_cast<ImportProblemType>(-1), problem);
    gQVF.AddImportProblem(static_cast<ImportProblemType>(28), problem);
    for (const ImportProblemCategory& category : gQVF._importProblemCategories)
        EXPECT_TRUE(category.problems.empty() && category.overflowCount == 0) << category.type;
}

TEST_F(ImportProblems, ResetEmptiesProblemsCountsAndConflicts)
{
    ImportProblem problem;
    problem.text = "x";
    gQVF.AddImportProblem(kImportProblemDuplicateRecordId, problem);
    // Counts and both conflict maps are filled so the reset is seen to clear each of them.
    gQVF._importRecordCounts.facilities = 3;
    gQVF._importRecordCounts.totalMatchingRecordIds = 7;
    gQVF._matchingRecordIds["facilities"].push_back(ImportIdConflict());
    gQVF._unrelatedChildRecordIdMatches["phones"].push_back(ImportIdConflict());
    gQVF.ResetImportProblemsAndCounts();
    EXPECT_TRUE(Category(13).problems.empty());
    GenericTreeElement counts;
    gQVF._importRecordCounts.GetAsJson(counts);
    // The counts serialize with their keys in alphabetical order, each back at zero.
    EXPECT_EQ(counts.GetAsJson(),
              R"({ "chemicals": 0, "contacts": 0, "facilities": 0, "totalMatchingRecordIds": 0, )"
              R"("totalUnrelatedChildRecordIdMatches": 0 })");
    EXPECT_TRUE(gQVF._matchingRecordIds.empty());
    EXPECT_TRUE(gQVF._unrelatedChildRecordIdMatches.empty());
}

TEST_F(ImportProblems, JsonCarriesEveryMemberAndTheMarkersUntouched)
{
    GenericTreeElement empty;
    Category(0).GetAsJson(empty);
    EXPECT_EQ(empty.O("type").GetAsInteger(), 0);
    EXPECT_EQ(empty.O("description").GetAsString(true), "NN fileSN could not be found/opened");
    EXPECT_TRUE(empty.O("isError").GetAsBoolean());
    // An empty problem list still serializes as an array of size 0.
    EXPECT_EQ(empty.O("problems").GetType(), GENERIC_TREE_ARRAY);
    EXPECT_EQ(empty.O("problems").GetArraySize(), 0);
    EXPECT_EQ(empty.O("overflowCount").GetAsInteger(), 0);

    ImportProblem problem;
    // Markup and an ampersand in the text must come back from the JSON exactly as added.
    problem.text = "<b>FAVR2024</b> & more";
    problem.lineNumber = 12;
    problem.columnNumber = 3;
    // Unrecognized-field problems land in category 10, which is not an error.
    gQVF.AddImportProblem(kImportProblemUnrecognizedField, problem);
    GenericTreeElement filled;
    Category(10).GetAsJson(filled);
    EXPECT_FALSE(filled.O("isError").GetAsBoolean());
    ASSERT_EQ(filled.O("problems").GetArraySize(), 1);
    const GenericTreeElement& item = filled.O("problems").GetArrayElement(0);
    EXPECT_EQ(item.O("text").GetAsString(true), "<b>FAVR2024</b> & more");
    EXPECT_EQ(item.O("lineNumber").GetAsInteger(), 12);
    EXPECT_EQ(item.O("columnNumber").GetAsInteger(), 3);

    ImportIdConflict conflict;
    conflict.conflictingRecordId = "FAVR2024A";
    conflict.existingRecordDescription = "Plant A";
    conflict.incomingRecordDescription = "Plant B";
    conflict.existingParentRecordId = "p1";
    conflict.incomingParentRecordId = "p2";
    conflict.existingLastModifiedDate = "2024-01-01";
    conflict.incomingLastModifiedDate = "2024-02-02";
    GenericTreeElement json;
    conflict.GetAsJson(json);
    // Every member of the conflict appears, with the keys in alphabetical order.
    EXPECT_EQ(json.GetAsJson(),
              R"({ "conflictingRecordId": "FAVR2024A", "existingLastModifiedDate": "2024-01-01", )"
              R"("existingParentRecordId": "p1", "existingRecordDescription": "Plant A", )"
              R"("incomingLastModifiedDate": "2024-02-02", "incomingParentRecordId": "p2", )"
              R"("incomingRecordDescription": "Plant B" })");
}

}  // namespace importcore
