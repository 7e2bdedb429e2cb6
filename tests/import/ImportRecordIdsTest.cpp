// ImportRecordIdsTest.cpp
//
// Record identifiers of an import file: duplicates, contact-link repeats,
// non-standard and unusable identifiers, the move of earlier years to the
// reporting year for records and references, and the report-year check.
#include <string>

#include <gtest/gtest.h>

#include "ImportCoreFixture.h"
#include "util/TextCompare.h"

namespace importcore {

using ImportRecordIds = ImportCoreTest;

TEST_F(ImportRecordIds, RegistersIdentifiersWithTheirCategory)
{
    using namespace std::string_literals;
    const struct {
        const char* prefix;
        std::string id;
        const char* status;  // "ok" or the start of the message
        ImportProblemType type;
        std::string stored;  // the identifier afterwards
    } cases[] = {
        {"FAVR", "FAVR2024ABCDEFGHJKLM", "ok", kImportProblemFileNotFound, "FAVR2024ABCDEFGHJKLM"},
        {"FAVR", "FAVR2022ABCDEFGHJKLM", "ok", kImportProblemFileNotFound, "FAVR2024ABCDEFGHJKLM"},
        {"FAVR", "FAVR1999ABCDEFGHJKLM", "ok", kImportProblemFileNotFound, "FAVR1999ABCDEFGHJKLM"},
        {"FAVR", "FAVR2025ABCDEFGHJKLM", "ok", kImportProblemFileNotFound, "FAVR2025ABCDEFGHJKLM"},
        // The module letters are not compared, only the mark.
        {"FAVR", "CTVR2024ABCDEFGHJKLM", "ok", kImportProblemFileNotFound, "CTVR2024ABCDEFGHJKLM"},
        {"FAVR", "FAVR2024ABCDEFGHJKLMN",
         "The Facility record ID was not in a format compatible with Quentabase (20 characters or fewer, starting "
         "with FAVR followed by a 4-digit year): <b>FAVR2024ABCDEFGHJKLMN</b>",
         kImportProblemNonStandardRecordId, "FAVR2024ABCDEFGHJKLMN"},
        {"CVVR", "CVVR0000ABCDEFGHJKLM", "The Chemical record ID was not in a format",
         kImportProblemNonStandardRecordId, "CVVR0000ABCDEFGHJKLM"},
        {"FAVR", "FAXX2024ABCDEFGHJKLM", "The Facility record ID", kImportProblemNonStandardRecordId,
         "FAXX2024ABCDEFGHJKLM"},
        {"FAVR", "FAVR24", "The Facility record ID", kImportProblemNonStandardRecordId, "FAVR24"},
        // The shortest standard form is the prefix and the year alone.
        {"FAVR", "FAVR2024", "ok", kImportProblemFileNotFound, "FAVR2024"},
        {"FAVR", "FAVR2022", "ok", kImportProblemFileNotFound, "FAVR2024"},
        {"FAVR", "FAVR202", "The Facility record ID", kImportProblemNonStandardRecordId, "FAVR202"},
        {"FAVR", "1FAVR2024ABCDEFGHJK",
         "record ID <b>1FAVR2024ABCDEFGHJK</b> does not satisfy the requirements of a record ID",
         kImportProblemNonStandardRecordId, "1FAVR2024ABCDEFGHJK"},
        {"FAVR", "FA<VR", "record ID <b>FA&lt;VR</b> does not satisfy", kImportProblemNonStandardRecordId, "FA<VR"},
        // Unusable as a folder name: an error, the identifier is not recorded.
        {"FAVR", "FAVR2024/../../x", "record ID <b>FAVR2024/../../x</b> contains characters",
         kImportProblemInvalidRecordId, "FAVR2024/../../x"},
        {"FAVR", "FAVR2024\\ABC", "record ID <b>FAVR2024\\ABC</b> contains", kImportProblemInvalidRecordId,
         "FAVR2024\\ABC"},
        {"FAVR", "..", "record ID <b>..</b> contains", kImportProblemInvalidRecordId, ".."},
        {"FAVR", "FAVR\0X"s, "record ID <b>FAVR\\0X</b> contains", kImportProblemInvalidRecordId, "FAVR\0X"s},
    };
    for (const auto& c : cases) {
        gQVF.ClearImportUniqueIdSets();
        std::string id = c.id;
        ImportProblemType type = kImportProblemFileNotFound;
        const std::string status = gQVF.AddImportUniqueId(c.prefix, id, type);
        EXPECT_EQ(status.rfind(c.status, 0), 0u) << c.id << ": " << status;
        EXPECT_EQ(type, c.type) << c.id;
        EXPECT_EQ(id, c.stored) << c.id;
        // Kept folded: ids that differ only in ASCII case are one id.
        EXPECT_EQ(gQVF._importUniqueIds.count(CopyStringToLower(c.id)), c.type == kImportProblemInvalidRecordId ? 0u : 1u)
            << c.id;
    }
}

// A repeat is the same identifier, or one that differs only in ASCII case
// (the database compares identifiers so).
TEST_F(ImportRecordIds, ADuplicateIsAnErrorButARepeatedContactLinkGetsAFreshIdentifier)
{
    for (const char* repeat : {"FAVR2024ABCDEFGHJKLM", "favr2024abcdefghjklm", "FAVR2024abcdefGHJKLM"}) {
        gQVF.ClearImportUniqueIdSets();
        std::string first = "FAVR2024ABCDEFGHJKLM";
        std::string second = repeat;
        ImportProblemType type = kImportProblemFileNotFound;
        EXPECT_EQ(gQVF.AddImportUniqueId("FAVR", first, type), "ok");
        EXPECT_EQ(gQVF.AddImportUniqueId("FAVR", second, type),
                  "record ID <b>" + std::string(repeat) + "</b> was already used earlier in the file");
        EXPECT_EQ(type, kImportProblemDuplicateRecordId) << repeat;
    }

    for (const char* prefix : {"CKVR", "CK00"}) {
        std::string link = std::string(prefix) + "2024LINK0000";
        std::string again = std::string(prefix) + "2024link0000";
        ImportProblemType type = kImportProblemFileNotFound;
        type = kImportProblemFileNotFound;
        EXPECT_EQ(gQVF.AddImportUniqueId(prefix, link, type), "ok") << prefix;
        EXPECT_EQ(gQVF.AddImportUniqueId(prefix, again, type), "ok") << prefix;
        EXPECT_EQ(type, kImportProblemFileNotFound) << prefix;
        EXPECT_NE(again, link) << prefix;
        EXPECT_EQ(again.substr(0, 8), std::string(prefix) + "2024") << again;
        EXPECT_EQ(again.size(), 20u) << again;
    }
}

TEST_F(ImportRecordIds, EarlierYearsMoveToTheReportingYear)
{
    const struct {
        int reportingYear;
        const char* id;
        const char* moved;
    } cases[] = {
        {2024, "FAVR2022ABCDEFGHJKLM", "FAVR2024ABCDEFGHJKLM"},
        {2024, "CVVR2000X", "CVVR2024X"},
        {2024, "FAVR1999ABCDEFGHJKLM", "FAVR1999ABCDEFGHJKLM"},
        {2024, "FAVR2024ABCDEFGHJKLM", "FAVR2024ABCDEFGHJKLM"},
        {2024, "FAVR2025ABCDEFGHJKLM", "FAVR2025ABCDEFGHJKLM"},
        {2024, "FA002022ABCDEFGHJKLM", "FA002022ABCDEFGHJKLM"},  // no "VR" mark
        {2024, "FAVR2022", "FAVR2024"},                          // the year alone
        {2024, "FAVR202", "FAVR202"},                            // too short
        {2024, "FAVRabcdEFGH", "FAVRabcdEFGH"},                  // no leading digits: year 0
        {2026, "FAVR2024ABCDEFGHJKLM", "FAVR2026ABCDEFGHJKLM"},
    };
    for (const auto& c : cases) {
        SetReportingYear(c.reportingYear);
        std::string id = c.id;
        gQVF.UpdateDataReportingYearInImportRecordIdInternal(id);
        EXPECT_EQ(id, c.moved) << c.id;
    }
}

TEST_F(ImportRecordIds, RecordsAndReferencesMeetOnTheSameIdentifier)
{
    ImportProblemType type = kImportProblemFileNotFound;
    std::string facility = "FAVR2022AAAAAAAAAAAA";
    ASSERT_EQ(gQVF.AddImportUniqueId("FAVR", facility, type), "ok");
    EXPECT_EQ(facility, "FAVR2024AAAAAAAAAAAA");
    std::string reference = "FAVR2022AAAAAAAAAAAA";
    gQVF.UpdateDataReportingYearInImportRecordId(reference);
    EXPECT_EQ(reference, facility);

    // Two identifiers of the file that meet on one moved identifier: the
    // first keeps it, the second gets a generated one of its own module, and
    // references follow each of them.
    std::string older = "FAVR2023BBBBBBBBBBBB";
    std::string current = "FAVR2024BBBBBBBBBBBB";
    ASSERT_EQ(gQVF.AddImportUniqueId("FAVR", older, type), "ok");
    ASSERT_EQ(gQVF.AddImportUniqueId("FAVR", current, type), "ok");
    EXPECT_EQ(older, "FAVR2024BBBBBBBBBBBB");
    EXPECT_NE(current, "FAVR2024BBBBBBBBBBBB");
    EXPECT_EQ(current.substr(0, 8), "FAVR2024");
    // A reference in another case follows the record it names.
    for (const auto& [fileId, expected] :
         {std::pair<std::string, std::string>{"FAVR2024BBBBBBBBBBBB", current},
          {"FAVR2023BBBBBBBBBBBB", older},
          {"FAVR2024bbbbbbbbbbbb", current},
          {"FAVR2023bbbbbbbbbbbb", "FAVR2024bbbbbbbbbbbb"}}) {
        std::string ref = fileId;
        gQVF.UpdateDataReportingYearInImportRecordId(ref);
        EXPECT_EQ(ref, expected) << fileId;
    }
    // An identifier that meets an earlier one on its moved form only in
    // another case is another identifier of the file: it gets its own.
    std::string lower = "FAVR2023cccccccccccc";
    std::string upper = "FAVR2024CCCCCCCCCCCC";
    ASSERT_EQ(gQVF.AddImportUniqueId("FAVR", lower, type), "ok");
    ASSERT_EQ(gQVF.AddImportUniqueId("FAVR", upper, type), "ok");
    EXPECT_EQ(lower, "FAVR2024cccccccccccc");
    EXPECT_FALSE(StringsAreEqualCaseInsensitive(upper, lower)) << upper;

    gQVF.ClearImportUniqueIdSets();
    EXPECT_TRUE(gQVF._importUniqueIds.empty());
    EXPECT_TRUE(gQVF._importUpdatedIdToFileId.empty());
    EXPECT_TRUE(gQVF._importFileIdToRegeneratedId.empty());
}

TEST_F(ImportRecordIds, ReportYearMustBeOneOfTheLastThree)
{
    const struct {
        const char* year;
        const char* status;
        const char* yearOut;
    } cases[] = {
        {" 2023 ", "ok", "2023"},
        {"2024", "ok", "2024"},
        {"2022", "ok", "2022"},
        {"2021", "the report year is <b>2021</b> but this program only allows years from 2022 to 2024", "2021"},
        {"2025", "the report year is <b>2025</b> but this program only allows years from 2022 to 2024", "2025"},
        {"20a3", "the <b>ReportYear</b> value is not a valid number", "unchanged"},
        {"", "the <b>ReportYear</b> value is not a valid number", "unchanged"},
        // A number has at most 19 digits: the largest is a year out of range, one more digit no number.
        {"1000000000000000000",
         "the report year is <b>1000000000000000000</b> but this program only allows years from 2022 to 2024",
         "1000000000000000000"},
        {"99999999999999999999", "the <b>ReportYear</b> value is not a valid number", "unchanged"},
    };
    for (const auto& c : cases) {
        std::string yearOut = "unchanged";
        ImportProblemType type = kImportProblemFileNotFound;
        EXPECT_EQ(gQVF.SetImportReportYear(c.year, yearOut, type), c.status) << c.year;
        EXPECT_EQ(yearOut, c.yearOut) << c.year;
        EXPECT_EQ(type, std::string(c.status) == "ok" ? kImportProblemFileNotFound : kImportProblemReportYear)
            << c.year;
    }
}

}  // namespace importcore
