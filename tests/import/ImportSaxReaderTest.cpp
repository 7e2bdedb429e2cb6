// ImportSaxReaderTest.cpp
//
// The XML data-standard reader run in-process on small files written into a
// temporary data folder, staging into a real tmp/import.db3: what it stages,
// what it files under which category and line, what it refuses to read
// (external entities, bytes that are not UTF-8), which dataset it keeps, and
// a file written by the export's own record writers read back field for field.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include <Poco/File.h>
#include <Poco/Path.h>
#include <gtest/gtest.h>

#include "support/RecordDatabaseFixture.h"
#include "app/FrameApplicationServices.h"
#include "app/InvoraApplication.h"
#include "app/ZorvanApplication.h"
#include "database/Transactions.h"
#include "export/DataStandardNamespace.h"
#include "export/ExportFiles.h"
#include "records/ImportProblemType.h"
#include "import/ImportSaxFeed.h"
#include "import/ImportSaxReader.h"
#include "records/EpcraContact.h"
#include "records/EpcraFacility.h"
#include "util/ApplicationServices.h"
#include "util/ChunkedFile.h"

namespace importxml {

// A record identifier of the standard form: prefix, year, 12 base-34 characters.
std::string Id(const std::string& prefix, int year, int n)
{
    // The suffix is "ABCDEFGH" followed by n in four digits, 12 characters plus the terminator, so
    // 16 bytes are enough. For example, Id("FAVR", 2024, 1) gives "FAVR2024ABCDEFGH0001", 20
    // characters. Id("FAVR", 2023, 1) differs from it only in the year digits, and the year-moving
    // test compares exactly those two.
    char suffix[16];
    // %04d pads with zeros, so n = 42 gives "ABCDEFGH0042". The largest n used here, 6000, still
    // takes four digits, so every identifier keeps the 20-character form.
    std::snprintf(suffix, sizeof suffix, "ABCDEFGH%04d", n);
    return prefix + std::to_string(year) + suffix;
}

std::string Root(const std::string& body, const std::string& attributes)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<epcraTier2Dataset " + attributes + ">\n" + body +
        "</epcraTier2Dataset>\n";
}

// Document gives the root the expected namespace and version "1.0.0", so any fault a case checks
// lies in the body.
std::string Document(const std::string& body)
{
    return Root(body, std::string("xmlns=\"") + kDataStandardNamespaceUri + "\" version=\"1.0.0\"");
}

std::string Dataset(const std::string& year, const std::string& facilities, const std::string& contacts = "")
{
    std::string xml = "<dataset reportyear=\"" + year + "\">\n<facilities>\n" + facilities + "</facilities>\n";
    if (!contacts.empty())
        xml += "<contacts>\n" + contacts + "</contacts>\n";
    return xml + "</dataset>\n";
}

// The start tag, the name and the street address take three lines, and inner follows right after
// them. With an empty inner, a facility therefore takes four lines: 5 to 8 for the first one in a
// Document. Inner's first line is the facility's fourth. Every facility is named "Plant A", the
// name that problem texts append.
std::string Facility(const std::string& id, const std::string& inner, const std::string& state = "KS")
{
    return "<facility recordid=\"" + id + "\">\n<facilityName>Plant A</facilityName>\n<streetAddress><street>1 Main "
           "St</street><city>Wichita</city><state>" +
        state + "</state><zipcode>67202</zipcode></streetAddress>\n" + inner + "</facility>\n";
}

// A single chemical named "Ammonia" is wrapped in its own chemicals element on one line. Inner
// follows chemName on that same line unless inner starts with a line break.
std::string Chemical(const std::string& id, const std::string& inner)
{
    return "<chemicals><chemical recordid=\"" + id + "\"><chemName>Ammonia</chemName>" + inner +
        "</chemical></chemicals>\n";
}

// The contact always has a first and last name, and inner (contactTypes or phones) goes before the
// end tag.
std::string Contact(const std::string& id, const std::string& inner = "")
{
    return "<contact recordid=\"" + id + "\"><firstName>Ann</firstName><lastName>Lee</lastName>" + inner +
        "</contact>\n";
}

// Files are staged into a second database, tmp/import.db3, while the fixture's own db plays the
// user's database. Staged reads from the staging database, and the round-trip test compares the
// two.
class SaxReader : public RecordDatabaseFixture {
protected:
    void SetUp() override
    {
        // The base SetUp runs first, because _folder, PathOf and Open come from it.
        RecordDatabaseFixture::SetUp();
        // With the data path on the fixture folder, the folders the tests prepare and check
        // (import, imports and tmp/attachments) are made here. StagePath opens its log in imports,
        // so that folder must exist before any stage.
        gZorvanApplication._dataFilePath = _folder;
        for (const char* folder : {"tmp/attachments", "imports", "import"})
            Poco::File(PathOf(folder)).createDirectories();
        // The staging database is opened with the record-id indexes. Every stage of a test writes
        // into this one connection, so cases that share it clear the tables they count.
        ASSERT_EQ(Open("tmp/import.db3", &staging, DatabaseManager::RecordIdIndexes), "ok");
        // gQVF is global, so the problems and counts left by an earlier test would otherwise show
        // up in this one's checks.
        gQVF.ResetImportProblemsAndCounts();
    }

    void TearDown() override
    {
        // The staging connection is closed before the base teardown runs, the reverse of SetUp's
        // order.
        gDB.CloseDatabase(&staging);
        RecordDatabaseFixture::TearDown();
    }

    // Every staged file is written to this one path, so each Stage overwrites the file of the case
    // before it.
    std::string XmlPath() const { return PathOf("import/epcra_tier2_data.xml"); }

    void WriteXml(const std::string& bytes)
    {
        // Binary mode writes the bytes exactly as given. The single 0xE9 and 0xFF bytes, and the
        // "\n" line breaks that the expected line numbers count, reach the reader unchanged.
        std::ofstream out(XmlPath(), std::ios::binary);
        out << bytes;
    }

    // Stages the file at path as the staging pass would: one transaction on
    // the staging database, the import log open.
    std::string StagePath(const std::string& path, int* year = nullptr)
    {
        // Mode "w" starts the log afresh on each stage, so ReadLog sees only the last file's
        // entries.
        TextFileObject log(Poco::Path(PathOf("imports/import_log.txt")), "w");
        // Everything one stage writes goes into this transaction. It is committed whatever the
        // reader returns, so a file with problems still leaves behind what it staged for the count
        // queries.
        DatabaseTransactionObject transaction(staging, "SaxReaderTest");
        EXPECT_EQ(transaction.result, "ok");
        // The empty Poco::Path is passed as it stands. Where the test passes year, it receives the
        // report year the reader kept: 2023 or 2024 in the tests below.
        const std::string result = gQVF.ProcessImportFileWithSax(path, log, transaction, Poco::Path(), year);
        // Commit and Close are checked with EXPECT rather than ASSERT, so a failure is reported
        // but the reader's result still comes back for the test's own checks.
        EXPECT_EQ(transaction.Commit(), "ok");
        EXPECT_EQ(log.Close(), "ok");
        return result;
    }

    // Stage writes the bytes first. StagePath alone is used for a path with no file and for the
    // file the export writes.
    std::string Stage(const std::string& bytes, int* year = nullptr)
    {
        WriteXml(bytes);
        return StagePath(XmlPath(), year);
    }

    // Returns a copy of one category's problems. at() throws for a category that is not in the
    // list instead of reading past it.
    std::vector<ImportProblem> Problems(ImportProblemType type) const
    {
        return gQVF._importProblemCategories.at(type).problems;
    }

    // "category: text" of every problem filed, in category order.
    std::string AllProblems() const
    {
        // Used only as a failure message, and as the "" check that nothing at all was filed.
        std::string all;
        for (const ImportProblemCategory& category : gQVF._importProblemCategories)
            for (const ImportProblem& problem : category.problems)
                all += std::to_string(category.type) + ": " + problem.text + "\n";
        return all;
    }

    // Matches by substring, so an empty part (as in several BadFiles cases) accepts any problem
    // filed under that category.
    bool HasProblem(ImportProblemType type, const std::string& part) const
    {
        for (const ImportProblem& problem : Problems(type))
            if (problem.text.find(part) != std::string::npos)
                return true;
        return false;
    }

    // Runs the query on the staging connection, not on the fixture's db.
    std::vector<std::string> Staged(const std::string& sql) { return Column(sql, staging); }

    std::string ReadLog() const
    {
        // Read in binary mode so that the "\n\n" closing a log entry is matched as written.
        std::ifstream in(PathOf("imports/import_log.txt"), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Opened in SetUp and closed in TearDown.
    sqlite3* staging = nullptr;
};

// Identifiers of 2024 with distinct numbers. 2024 is the year earlier identifiers are moved to, so
// these are staged unchanged.
const std::string kFacility = Id("FAVR", 2024, 1);
const std::string kChemical = Id("CVVR", 2024, 2);
const std::string kContact = Id("CTVR", 2024, 3);

TEST_F(SaxReader, FileThatCannotBeOpenedIsCategoryZero)
{
    // No file is ever written at this path, so opening it fails.
    const std::string missing = PathOf("import/none.xml");
    const std::string result = StagePath(missing);
    // Unlike every other problem in these tests, this one is also returned as the result instead
    // of "ok". The same text is filed under the file-not-found category.
    EXPECT_EQ(result, "unable to open the file <b>" + missing + "</b>");
    ASSERT_EQ(Problems(kImportProblemFileNotFound).size(), 1u);
    EXPECT_EQ(Problems(kImportProblemFileNotFound)[0].text, result);
    EXPECT_EQ(Staged("SELECT count(*) FROM Facilities"), std::vector<std::string>{"0"});
}

// Files the reader cannot take as they are: each is read as far as it goes,
// the result stays "ok" and the problem names what is wrong.
TEST_F(SaxReader, BadFilesAreFiledUnderTheirCategory)
{
    // A complete facility, used where the fault lies outside it, so the facility count shows how
    // far the reader got before stopping.
    const std::string goodFacility = Facility(kFacility, "");
    // text is a part of the expected problem text, "" where any problem of the category will do.
    // facilitiesStaged is what the Facilities table holds after the stage.
    const struct {
        const char* name;
        std::string bytes;
        ImportProblemType type;
        const char* text;
        int facilitiesStaged;
    } cases[] = {
        {"cut off inside the second facility",
         Document(Dataset("2024", goodFacility + "<facility recordid=\"" + Id("FAVR", 2024, 9) + "\"><facilityName>B")),
         kImportProblemXmlStructure, "", 1},
        {"bytes that are not UTF-8",
         Document(Dataset("2024", Facility(kFacility, "<county>Caf\xE9 \xFF\xFE</county>"))),
         kImportProblemXmlStructure, "", 0},
        {"empty file", "", kImportProblemXmlStructure, "", 0},
        {"another root element", "<?xml version=\"1.0\"?><report><dataset reportyear=\"2024\"/></report>",
         kImportProblemMissingElement, "the document did not contain exactly one epcraTier2Dataset element", 0},
        {"wrong namespace", Root(Dataset("2024", goodFacility), "xmlns=\"urn:other\" version=\"1.0.0\""),
         kImportProblemXmlNamespace,
         "the <b>xmlns attribute of epcraTier2Dataset is not the expected value</b>, \"https://", 1},
        // A later year's dataset replaces the earlier ones, not the root's problems.
        {"wrong namespace, later dataset",
         Root(Dataset("2023", goodFacility) + Dataset("2024", goodFacility), "xmlns=\"urn:other\" version=\"1.0.0\""),
         kImportProblemXmlNamespace, "the <b>xmlns attribute of epcraTier2Dataset is not the expected value</b>", 1},
        {"no version, later dataset",
         Root(Dataset("2023", goodFacility) + Dataset("2024", goodFacility),
              std::string("xmlns=\"") + kDataStandardNamespaceUri + "\""),
         kImportProblemMissingAttribute, "<b>required attribute version of element epcraTier2Dataset was not found</b>",
         1},
        {"no namespace", Root(Dataset("2024", goodFacility), "version=\"1.0.0\""), kImportProblemXmlNamespace,
         "the <b>xmlns attribute of epcraTier2Dataset is missing</b>", 1},
        {"no version", Root(Dataset("2024", goodFacility), std::string("xmlns=\"") + kDataStandardNamespaceUri + "\""),
         kImportProblemMissingAttribute, "<b>required attribute version of element epcraTier2Dataset was not found</b>",
         1},
        {"empty version",
         Root(Dataset("2024", goodFacility), std::string("xmlns=\"") + kDataStandardNamespaceUri + "\" version=\"\""),
         kImportProblemXmlNamespace, "the <b>version attribute of epcraTier2Dataset is missing</b>", 1},
        {"facility without recordid", Document(Dataset("2024", "<facility><facilityName>X</facilityName></facility>")),
         kImportProblemMissingAttribute, "<b>required attribute recordid of element facility was not found</b>", 0},
        {"facilities without a facility", Document(Dataset("2024", "")), kImportProblemMissingElement,
         "<b>facilities element did not contain at least one facility element</b>", 0},
        {"root without a dataset", Document(""), kImportProblemMissingElement,
         "<b>epcraTier2Dataset element did not contain at least one dataset element</b>", 0},
        {"hazard with two categories",
         Document(Dataset("2024",
                          Facility(kFacility,
                                   Chemical(kChemical,
                                            "<hazards><hazard><category>Explosive</category>"
                                            "<category>Explosive</category><value>true</value>"
                                            "</hazard></hazards>")))),
         kImportProblemMissingElement, "<b>hazard element did not contain exactly one category element</b>", 1},
        // The last of the element counts: a contact's types.
        {"contactTypes without a contactType",
         Document(Dataset("2024", goodFacility, Contact(Id("COVR", 2024, 1), "<contactTypes></contactTypes>"))),
         kImportProblemMissingElement, "<b>contactTypes element did not contain at least one contactType element</b>",
         1},
        {"latLong without longitude",
         Document(Dataset("2024", Facility(kFacility, "<latLong><latitude>37.5</latitude></latLong>"))),
         kImportProblemMissingElement, "<b>latLong element did not contain one latitude and one longitude</b>", 1},
        {"report year outside the last two years", Document(Dataset("2021", goodFacility)), kImportProblemReportYear,
         "the report year is <b>2021</b> but this program only allows years from 2022 to 2024", 1},
        {"report year that is no number", Document(Dataset("20x4", goodFacility)), kImportProblemReportYear,
         "the <b>ReportYear</b> value is not a valid number", 0},
        {"dataset without a report year",
         Document("<dataset>\n<facilities>\n" + goodFacility + "</facilities>\n</dataset>\n"),
         kImportProblemMissingAttribute, "<b>required attribute reportyear of element dataset was not found</b>", 1},
    };
    // All cases share one staging database and the global problem list. Facilities is emptied and
    // the problems reset before each case, and only Facilities is cleared because only it is
    // counted.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Exec("DELETE FROM Facilities", staging);
        gQVF.ResetImportProblemsAndCounts();
        // Every one of these files still gives "ok": the faults are filed as problems, not
        // returned.
        EXPECT_EQ(Stage(c.bytes), "ok");
        EXPECT_TRUE(HasProblem(c.type, c.text)) << AllProblems();
        // The cut-off file keeps 1 facility because the first one ended before the cut. The bad
        // bytes sit inside the only facility, which never ends, so 0. A year outside the allowed
        // range still stages its facility, while a year that is no number stages none.
        EXPECT_EQ(Staged("SELECT count(*) FROM Facilities"), std::vector<std::string>{std::to_string(c.facilitiesStaged)});
    }
}

TEST_F(SaxReader, ParseErrorCarriesItsLine)
{
    EXPECT_EQ(Stage(Document(Dataset("2024", Facility(kFacility, "<county>A</countyy>\n")))), "ok");
    ASSERT_EQ(Problems(kImportProblemXmlStructure).size(), 1u) << AllProblems();
    EXPECT_EQ(Problems(kImportProblemXmlStructure)[0].lineNumber, 8);
}

// What the parser itself refuses is filed once, in the parser's own words
// and at the place it stopped, with everything before that place staged.
TEST_F(SaxReader, ParseErrorsAreFiledInTheParsersWordsAtTheirPlace)
{
    const std::string head = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    const std::string open = std::string("<epcraTier2Dataset xmlns=\"") + kDataStandardNamespaceUri +
        "\" version=\"1.0.0\">\n<dataset reportyear=\"2024\">\n<facilities>\n";
    const std::string good = Facility(kFacility, "");
    // 3 << 19 is 1,572,864 bytes, one and a half times the 1,048,576 the messages name. A text,
    // attribute value or comment of this length is over the limit.
    const std::string overLongest(size_t(3) << 19, 'x');
    // Six levels of sixteen references each: 16^5 copies of a 70-byte text.
    std::string bomb = "<!DOCTYPE epcraTier2Dataset [\n<!ENTITY a \"" + std::string(70, 'a') + "\">\n";
    for (char level = 'b'; level <= 'f'; ++level) {
        bomb += std::string("<!ENTITY ") + level + " \"";
        for (int i = 0; i < 16; ++i)
            bomb += std::string("&") + static_cast<char>(level - 1) + ";";
        bomb += "\">\n";
    }
    bomb += "]>\n";
    // These texts are filed instead of a parser message when a text, or a tag, comment or
    // declaration, runs past the longest token. Neither starts with "SAXParseException".
    const char* const tooLongText = "the file holds a text longer than 1,048,576 bytes, the most an import file may "
                                    "hold in one tag, comment or text";
    const char* const tooLongTag = "the file holds a tag, comment or declaration longer than 1,048,576 bytes, the "
                                   "most an import file may hold in one tag, comment or text";
    const struct {
        const char* name;
        std::string bytes;
        const char* text;
        int line;
        int column;
        int facilitiesStaged;
    } cases[] = {
        {"tag mismatch", head + open + good + "<facility recordid=\"x\"><county>A</countyy>",
         "SAXParseException: Tag mismatch in line 9 column 34", 9, 34, 1},
        {"unclosed token", head + open + good + "<facility recordid=\"x",
         "SAXParseException: Unclosed token in line 9 column 0", 9, 0, 1},
        {"no element", head, "SAXParseException: No element found in line 2 column 0", 2, 0, 0},
        {"invalid token", head + open + good + "<facility <", "SAXParseException: Invalid token in line 9 column 10", 9,
         10, 1},
        {"undefined entity", head + open + good + "<facility>&nothing;</facility>",
         "SAXParseException: Undefined entity in line 9 column 10", 9, 10, 1},
        {"duplicate attribute", head + open + good + "<facility a=\"1\" a=\"2\"/>",
         "SAXParseException: Duplicate attribute in line 9 column 16", 9, 16, 1},
        {"unbound prefix", head + open + good + "<x:facility/>", "SAXParseException: Unbound prefix in line 9 column 0",
         9, 0, 1},
        {"junk after the root", Document(Dataset("2024", good)) + "<more/>",
         "SAXParseException: Junk after document element in line 12 column 0", 12, 0, 1},
        {"unknown declared encoding", "<?xml version=\"1.0\" encoding=\"no-such-set\"?>\n<a/>",
         "SAXParseException: Unknown encoding in line 1 column 30", 1, 30, 0},
        {"second XML declaration", head + open + "<?xml version=\"1.0\"?>",
         "SAXParseException: XML processing instruction not at start of external entity in line 5 column 0", 5, 0, 0},
        {"bytes that are not UTF-8", head + open + good + "<facility>\n<county>Caf\xE9 \xFF</county>",
         "SAXParseException: Invalid token in line 10 column 11", 10, 11, 1},
        {"external entity",
         head + "<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///dev/null\">]>\n" + open + good + "<facility>&e;</facility>",
         "SAXParseException: Error in processing external entity reference in line 10 column 10", 10, 10, 1},
        {"entity expansion bomb", head + bomb + open + good + "<facility><facilityName>&f;</facilityName>", tooLongText,
         17, 24, 1},
        {"text longer than the longest token",
         head + open + good + "<facility><notes>" + overLongest + "</notes></facility>", tooLongText, 9, 1048189, 1},
        {"tag longer than the longest token", head + open + good + "<facility a=\"" + overLongest + "\"/>", tooLongTag,
         9, 0, 1},
        {"comment longer than the longest token", head + open + good + "<!--" + overLongest + "-->", tooLongTag, 9, 0,
         1},
    };
    // Same per-case reset as above: the Facilities table and the global problems are cleared
    // before each file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Exec("DELETE FROM Facilities", staging);
        gQVF.ResetImportProblemsAndCounts();
        EXPECT_EQ(Stage(c.bytes), "ok");
        const std::vector<ImportProblem> problems = Problems(kImportProblemXmlStructure);
        ASSERT_EQ(problems.size(), 1u) << AllProblems();
        // The whole text is compared, so the parser's wording and the place it gives must both
        // match.
        EXPECT_EQ(problems[0].text, c.text);
        EXPECT_EQ(problems[0].lineNumber, c.line);
        EXPECT_EQ(problems[0].columnNumber, c.column);
        // Where the break comes after good, that facility stays staged. The second-declaration and
        // encoding cases stop before any facility, so 0.
        EXPECT_EQ(Staged("SELECT count(*) FROM Facilities"),
                  std::vector<std::string>{std::to_string(c.facilitiesStaged)});
    }
}

// A text of exactly the longest token is read and stored; one byte more is
// a structural problem and stages nothing of its record.
TEST_F(SaxReader, TextOfTheLongestTokenIsReadAndOneByteMoreIsRefused)
{
    // Once exactly at the limit and once one byte past it.
    for (const size_t length : {kLongestXmlToken, kLongestXmlToken + 1}) {
        SCOPED_TRACE(length);
        Exec("DELETE FROM Facilities", staging);
        gQVF.ResetImportProblemsAndCounts();
        const std::string notes = "<notes>" + std::string(length, 'x') + "</notes>";
        EXPECT_EQ(Stage(Document(Dataset("2024", Facility(kFacility, notes)))), "ok");
        // Only the longer text is refused.
        const bool refused = length > kLongestXmlToken;
        EXPECT_EQ(Problems(kImportProblemXmlStructure).size(), refused ? 1u : 0u) << AllProblems().substr(0, 500);
        // sum() over no rows is NULL, and concatenating NULL gives NULL. coalesce makes the
        // refused case read "0/0".
        EXPECT_EQ(Staged("SELECT count(*) || '/' || coalesce(sum(length(notes)), 0) FROM Facilities"),
                  std::vector<std::string>{refused ? "0/0" : "1/" + std::to_string(length)});
    }
}

// A file that declares an 8-bit character set is read in it and stored as UTF-8.
TEST_F(SaxReader, DeclaredEightBitEncodingIsReadAsUtf8)
{
    // Two names of 8-bit character sets. The same single byte must come out the same in both.
    for (const char* encoding : {"windows-1252", "ISO-8859-1"}) {
        SCOPED_TRACE(encoding);
        Exec("DELETE FROM Facilities", staging);
        gQVF.ResetImportProblemsAndCounts();
        // \xE9 is a single byte here. That is valid in the declared set but would not be valid
        // UTF-8.
        std::string xml = Document(Dataset("2024", Facility(kFacility, "<county>Caf\xE9</county>")));
        // The first "utf-8" in the document is the one in the declaration. Exactly its five
        // characters are replaced by the set's name.
        xml.replace(xml.find("utf-8"), 5, encoding);
        EXPECT_EQ(Stage(xml), "ok");
        EXPECT_EQ(AllProblems(), "");
        // Stored as UTF-8, the same character takes two bytes, C3 A9.
        EXPECT_EQ(Staged("SELECT county FROM Facilities"), std::vector<std::string>{"Caf\xC3\xA9"});
    }
}

TEST_F(SaxReader, MissingIdentifierLeavesRecordsUnwritable)
{
    // The facility has no recordid attribute. Its chemical and its phone, though each has its own
    // content, are inside it.
    const std::string xml = Document(Dataset(
        "2024", "<facility><facilityName>X</facilityName>" + Chemical(kChemical, "") +
                    "<phone recordid=\"" + Id("PHVR", 2024, 4) +
                    "\"><phoneNumber>555-1212</phoneNumber><phoneType>Work</phoneType></phone></facility>\n"));
    // The file is still read to the end; the three records simply cannot be written.
    EXPECT_EQ(Stage(xml), "ok");
    // A database-write problem is filed for each record: the facility, its chemical and its phone.
    EXPECT_TRUE(HasProblem(kImportProblemDatabaseWrite, "unable to write facility")) << AllProblems();
    EXPECT_TRUE(HasProblem(kImportProblemDatabaseWrite, "unable to write chemical")) << AllProblems();
    EXPECT_TRUE(HasProblem(kImportProblemDatabaseWrite, "unable to write phone")) << AllProblems();
}

TEST_F(SaxReader, DuplicateIdentifierIsAnError)
{
    const std::string xml = Document(Dataset("2024", Facility(kFacility, "") + Facility(kFacility, "")));
    EXPECT_EQ(Stage(xml), "ok");
    ASSERT_EQ(Problems(kImportProblemDuplicateRecordId).size(), 1u) << AllProblems();
    const ImportProblem problem = Problems(kImportProblemDuplicateRecordId)[0];
    EXPECT_NE(problem.text.find(kFacility), std::string::npos);
    EXPECT_EQ(problem.lineNumber, 9);
}

TEST_F(SaxReader, IdentifiersOfAnEarlierYearAreMovedWithTheirReferences)
{
    // A facility of 2023 and a contact of 2022 in a 2023 dataset. The contact is linked by a 2023
    // link.
    const std::string oldFacility = Id("FAVR", 2023, 1);
    const std::string oldContact = Id("CTVR", 2022, 3);
    const std::string xml = Document(Dataset(
        "2023",
        Facility(oldFacility, "<contactIds><contactId linkId=\"" + Id("CKVR", 2023, 5) + "\">" + oldContact +
                                  "</contactId></contactIds>" + Chemical(Id("CVVR", 2023, 2), "")),
        Contact(oldContact)));
    // Starts at 0 so that the check shows the reader set it.
    int year = 0;
    EXPECT_EQ(Stage(xml, &year), "ok");
    EXPECT_EQ(year, 2023);
    // Moved identifiers keep their suffix and take the year 2024. Every reference to them
    // (chemical parent, link facility and link contact) is rewritten the same way.
    const std::string moved = Id("FAVR", 2024, 1);
    const std::string movedContact = Id("CTVR", 2024, 3);
    EXPECT_EQ(Staged("SELECT recordId FROM Facilities"), std::vector<std::string>{moved});
    EXPECT_EQ(Staged("SELECT parentRecordId FROM Chemicals"), std::vector<std::string>{moved});
    EXPECT_EQ(Staged("SELECT recordId FROM Chemicals"), std::vector<std::string>{Id("CVVR", 2024, 2)});
    EXPECT_EQ(Staged("SELECT recordId FROM Contacts"), std::vector<std::string>{movedContact});
    EXPECT_EQ(Staged("SELECT facilityRecordId || ' ' || contactRecordId || ' ' || linkId FROM ContactLinks"),
              std::vector<std::string>{moved + " " + movedContact + " " + Id("CKVR", 2024, 5)});
    // The contact matched the facility's reference once both were moved.
    EXPECT_TRUE(Problems(kImportProblemMissingContact).empty()) << AllProblems();
    EXPECT_TRUE(Problems(kImportProblemUnreferencedContact).empty()) << AllProblems();
}

TEST_F(SaxReader, ContactsMissingOrNotReferenced)
{
    // No contact with this identifier is in the file.
    const std::string absent = Id("CTVR", 2024, 7);
    // The third reference names the contact in small letters: the same id.
    auto links = [&](int n) {
        std::string xml = "<contactIds>";
        for (int i = 0; i < 3; ++i)
            xml += "<contactId linkId=\"" + Id("CKVR", 2024, n + i) + "\">" +
                (i == 2 ? CopyStringToLower(absent) : absent) + "</contactId>";
        return xml + "</contactIds>";
    };
    const std::string xml = Document(Dataset(
        "2024", Facility(kFacility, links(10)) + Facility(Id("FAVR", 2024, 2), links(20)), Contact(kContact)));
    EXPECT_EQ(Stage(xml), "ok");
    // Referenced by two facilities (three times by each) and absent: one problem.
    ASSERT_EQ(Problems(kImportProblemMissingContact).size(), 1u) << AllProblems();
    EXPECT_EQ(Problems(kImportProblemMissingContact)[0].text,
              "<b>contact with record ID " + absent +
                  " is referenced by a facility but there is no such contact in the file</b>");
    ASSERT_EQ(Problems(kImportProblemUnreferencedContact).size(), 1u);
    EXPECT_TRUE(HasProblem(kImportProblemUnreferencedContact, kContact + " is not associated with any facility"));
    // One link per facility and contact; the unreferenced contact is still staged.
    EXPECT_EQ(Staged("SELECT count(*) FROM ContactLinks"), std::vector<std::string>{"2"});
    // kContact is staged even though it is reported as unreferenced.
    EXPECT_EQ(Staged("SELECT count(*) FROM Contacts"), std::vector<std::string>{"1"});
}

TEST_F(SaxReader, ProblemsNameTheOpenRecordsAndTheirPlaceInTheLog)
{
    const std::string xml = Document(Dataset(
        "2024", Facility(kFacility, Chemical(kChemical, "\n<daysOnSite>many</daysOnSite>")) +
                    "<facility recordid=\"" + Id("FAVR", 2024, 2) + "\"><feesTotal>x</feesTotal></facility>\n"));
    EXPECT_EQ(Stage(xml), "ok");
    const auto problems = Problems(kImportProblemNumberFormat);
    ASSERT_EQ(problems.size(), 2u) << AllProblems();
    // The problem text ends with the names of the open facility and chemical.
    EXPECT_EQ(problems[0].text, "<b>daysOnSite is not a valid number: many</b>, Plant A, Ammonia");
    EXPECT_EQ(problems[0].lineNumber, 9);
    // The first facility has ended: the next problem names no record.
    EXPECT_EQ(problems[1].text, "<b>feesTotal is not a valid number: x</b>");
    EXPECT_NE(ReadLog().find("daysOnSite is not a valid number: many, Plant A, Ammonia -- line 9 column " +
                             std::to_string(problems[0].columnNumber) + "\n\n"),
              std::string::npos)
        << ReadLog();
}

// A file of many megabytes is read in many pieces: every record arrives, and
// problems far into it, and a parse error after them, keep their own lines.
TEST_F(SaxReader, ProblemsFarIntoALargeFileKeepTheirPlaces)
{
    // 6000 facilities with 200-byte notes each, so the file is read in many pieces.
    const int facilities = 6000;
    std::string body;
    for (int n = 1; n <= facilities; ++n) {
        // Every 1000th facility, six in all, gets a feesTotal such as "x1000" that is no number.
        const std::string fees = n % 1000 == 0 ? "<feesTotal>x" + std::to_string(n) + "</feesTotal>\n" : "";
        body += Facility(Id("FAVR", 2024, n), fees + "<notes>" + std::string(200, 'n') + "</notes>\n");
    }
    const std::string xml = Document(Dataset("2024", body));
    // After the 4 lines of the head each facility takes 5 lines, 6 with its
    // fees; the fees are the fourth line of a facility (every 1000th has them).
    const auto lineOf = [](int facility) { return 4 + 5 * (facility - 1) + (facility / 1000 - 1) + 4; };
    EXPECT_EQ(Stage(xml), "ok");
    // Every facility arrives, however the file was split.
    EXPECT_EQ(Staged("SELECT count(*) FROM Facilities"), std::vector<std::string>{std::to_string(facilities)});
    const auto problems = Problems(kImportProblemNumberFormat);
    ASSERT_EQ(problems.size(), 6u) << AllProblems();
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(problems[i].text,
                  "<b>feesTotal is not a valid number: x" + std::to_string(1000 * (i + 1)) + "</b>, Plant A");
        EXPECT_EQ(problems[i].lineNumber, lineOf(1000 * (i + 1))) << i;
    }

    gQVF.ResetImportProblemsAndCounts();
    Exec("DELETE FROM Facilities", staging);
    // The first half of the file is cut mid-record, and a stray end tag is appended so the parse
    // fails near the cut. Only the fee problems of facilities 1000, 2000 and 3000 come before it.
    EXPECT_EQ(Stage(xml.substr(0, xml.size() / 2) + "</county>"), "ok");
    const auto structure = Problems(kImportProblemXmlStructure);
    ASSERT_EQ(structure.size(), 1u) << AllProblems();
    EXPECT_EQ(structure[0].text.rfind("SAXParseException: ", 0), 0u) << structure[0].text;
    // The error's line must lie beyond the lines of the first half's facilities. It must not fall
    // back to some earlier piece's count.
    EXPECT_GT(structure[0].lineNumber, lineOf(facilities / 2 - 1));
    EXPECT_EQ(Problems(kImportProblemNumberFormat).size(), 3u) << AllProblems();
}

// One element's text per case, stored in a facility or chemical column, with
// the category it is filed under (-1: none).
TEST_F(SaxReader, ValueConversions)
{
    // sql selects the column under test; stored is that value as Staged gives it; category is
    // where the problem is filed, -1 for none.
    const struct {
        const char* facilityXml;
        const char* chemicalXml;
        const char* sql;
        const char* stored;
        int category;
    } cases[] = {
        {"<latLong><latitude>95</latitude><longitude>-97</longitude></latLong>", "",
         "SELECT latitude FROM Facilities", "95", kImportProblemNumberRange},
        // Both ranges include their bounds.
        {"<latLong><latitude>90</latitude><longitude>-180</longitude></latLong>", "",
         "SELECT latitude || ' ' || longitude FROM Facilities", "90 -180", -1},
        {"<latLong><latitude>-90</latitude><longitude>180</longitude></latLong>", "",
         "SELECT latitude || ' ' || longitude FROM Facilities", "-90 180", -1},
        {"<latLong><latitude>-90.5</latitude><longitude>0</longitude></latLong>", "",
         "SELECT latitude FROM Facilities", "-90.5", kImportProblemNumberRange},
        {"<latLong><latitude>0</latitude><longitude>180.5</longitude></latLong>", "",
         "SELECT longitude FROM Facilities", "180.5", kImportProblemNumberRange},
        {"<latLong><latitude>0</latitude><longitude>-180.5</longitude></latLong>", "",
         "SELECT longitude FROM Facilities", "-180.5", kImportProblemNumberRange},
        {"<latLong><latitude>north</latitude><longitude>-97</longitude></latLong>", "",
         "SELECT latitude FROM Facilities", "NULL", kImportProblemNumberFormat},
        {"<latLong><latitude>  </latitude><longitude>-97</longitude></latLong>", "",
         "SELECT latitude FROM Facilities", "NULL", -1},
        {"<feesTotal>1,250.50</feesTotal>", "", "SELECT feesTotal FROM Facilities", "1250.5", -1},
        {"<feesTotal>12 dollars</feesTotal>", "", "SELECT feesTotal FROM Facilities", "NULL",
         kImportProblemNumberFormat},
        {"<feesTotal>1e999</feesTotal>", "", "SELECT feesTotal FROM Facilities", "NULL", kImportProblemNumberFormat},
        {"<maxNumOccupants>12.0</maxNumOccupants>", "", "SELECT maxNumOccupants FROM Facilities", "12", -1},
        {"<maxNumOccupants>2147483647</maxNumOccupants>", "", "SELECT maxNumOccupants FROM Facilities",
         "2147483647", -1},
        {"<maxNumOccupants>2147483648</maxNumOccupants>", "", "SELECT maxNumOccupants FROM Facilities", "NULL",
         kImportProblemNumberFormat},
        {"<maxNumOccupants>99999999999999</maxNumOccupants>", "", "SELECT maxNumOccupants FROM Facilities", "NULL",
         kImportProblemNumberFormat},
        {"<maxNumOccupants>-5</maxNumOccupants>", "", "SELECT maxNumOccupants FROM Facilities", "NULL",
         kImportProblemNumberFormat},
        {"<maxNumOccupants>-1000000</maxNumOccupants>", "", "SELECT maxNumOccupants FROM Facilities", "NULL", -1},
        {"<sitePlanAttached>yes</sitePlanAttached>", "", "SELECT sitePlanAttached FROM Facilities", "0",
         kImportProblemBooleanForm},
        {"<sitePlanAttached>true</sitePlanAttached>", "", "SELECT sitePlanAttached FROM Facilities", "1", -1},
        {"<sitePlanAttached> </sitePlanAttached>", "", "SELECT sitePlanAttached FROM Facilities", "0", -1},
        {"<manned>yes</manned>", "", "SELECT manned FROM Facilities", "NULL", kImportProblemBooleanForm},
        {"<manned>0</manned>", "", "SELECT manned FROM Facilities", "0", -1},
        {"<dateSigned>2024-01-31</dateSigned>", "", "SELECT dateSigned FROM Facilities", "2024-01-31", -1},
        {"<dateSigned> - - </dateSigned>", "", "SELECT dateSigned FROM Facilities", "", -1},
        {"<dateSigned>01/31/2024</dateSigned>", "", "SELECT dateSigned FROM Facilities", "", kImportProblemDateFormat},
        // An element without any text is not converted: no date of today.
        {"<lastModified/>", "", "SELECT lastModified FROM Facilities", "", -1},
        {"<notes>line one\n\tline two </notes>", "", "SELECT notes FROM Facilities", "line one\n\tline two", -1},
        {"<fireDistrict>  North\tEast\n  District </fireDistrict>", "", "SELECT fireDistrict FROM Facilities",
         "North East, District", -1},
        {"", "<daysOnSite>4294967296</daysOnSite>", "SELECT daysOnSite FROM Chemicals", "NULL",
         kImportProblemNumberFormat},
        {"", "<maxAmountCode>5</maxAmountCode>", "SELECT maxAmountCode FROM Chemicals", "05", -1},
        {"", "<maxAmountCode>14</maxAmountCode>", "SELECT maxAmountCode FROM Chemicals", "",
         kImportProblemUnrecognizedConstant},
        {"", "<ehs>maybe</ehs>", "SELECT ehs FROM Chemicals", "0", kImportProblemBooleanForm},
        {"", "<hazards><hazard><category>Oxidizer (liquid, solid or gas)</category><value>true</value></hazard>"
             "</hazards>",
         "SELECT hazardOxidizer FROM Chemicals", "1", -1},
        // A hazard whose value element is empty is not set, whatever the
        // hazard before it said.
        {"", "<hazards><hazard><category>Explosive</category><value>true</value></hazard><hazard><category>"
             "Oxidizer (liquid, solid or gas)</category><value/></hazard></hazards>",
         "SELECT hazardExplosive || hazardOxidizer FROM Chemicals", "10", -1},
        // A hazard without a category is reported and sets nothing, not the
        // category of the hazard before it.
        {"", "<hazards><hazard><category>Explosive</category><value>true</value></hazard><hazard><value>false"
             "</value></hazard></hazards>",
         "SELECT hazardExplosive FROM Chemicals", "1", kImportProblemMissingElement},
        {"", "<hazards><hazard><category>Sparkly</category><value>true</value></hazard></hazards>",
         "SELECT count(*) FROM Chemicals", "1", kImportProblemUnrecognizedConstant},
        {"", "<hazards><hazard><category>Explosive</category><value>yes</value></hazard></hazards>",
         "SELECT hazardExplosive FROM Chemicals", "0", kImportProblemBooleanForm},
        {"", "<mixtureComponents><mixtureComponent recordid=\"CMVR2024ABCDEFGH0009\"><componentName>Water"
             "</componentName><componentPercentage weightOrVolume=\"Weight\">12.5%</componentPercentage>"
             "</mixtureComponent></mixtureComponents>",
         "SELECT componentPercentageWeightOrVolume || ' ' || componentPercentagePercentage FROM MixtureComponents",
         "weight 12.5", -1},
        {"", "<mixtureComponents><mixtureComponent recordid=\"CMVR2024ABCDEFGH0009\"><componentName>Water"
             "</componentName><componentPercentage weightOrVolume=\"mass\">12.5</componentPercentage>"
             "</mixtureComponent></mixtureComponents>",
         "SELECT componentPercentageWeightOrVolume FROM MixtureComponents", "", kImportProblemUnrecognizedConstant},
    };
    // Each case clears all three tables the queries read.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.facilityXml) + c.chemicalXml);
        for (const char* table : {"Facilities", "Chemicals", "MixtureComponents"})
            Exec(std::string("DELETE FROM ") + table, staging);
        gQVF.ResetImportProblemsAndCounts();
        std::string inner = c.facilityXml;
        // A chemical is added only when the case gives chemical text, so the facility cases have
        // none.
        if (*c.chemicalXml)
            inner += Chemical(kChemical, c.chemicalXml);
        EXPECT_EQ(Stage(Document(Dataset("2024", Facility(kFacility, inner)))), "ok");
        EXPECT_EQ(Staged(c.sql), std::vector<std::string>{c.stored});
        // Problems across all categories are counted, so a conversion that files an extra problem
        // under some other category also fails.
        int filed = 0;
        for (const ImportProblemCategory& category : gQVF._importProblemCategories)
            filed += static_cast<int>(category.problems.size());
        EXPECT_EQ(filed, c.category < 0 ? 0 : 1) << AllProblems();
        if (c.category >= 0) {
            EXPECT_EQ(Problems(static_cast<ImportProblemType>(c.category)).size(), 1u) << AllProblems();
        }
    }
}

// Each record and record part starts empty: what the second facility and
// contact leave out is not taken over from the first.
TEST_F(SaxReader, WhatASecondRecordLeavesOutStaysEmpty)
{
    // The first facility fills every address part, both coordinates, a facility id with a
    // description and two contact references without link ids.
    const std::string first =
        "<facility recordid=\"" + Id("FAVR", 2024, 1) +
        "\"><facilityName>First</facilityName>"
        "<streetAddress><street>1 Main</street><city>Wichita</city><state>KS</state><zipcode>67202</zipcode>"
        "</streetAddress><mailingAddress><street>PO Box 1</street><city>Topeka</city><state>KS</state>"
        "<zipcode>66601</zipcode><country>US</country></mailingAddress>"
        "<latLong><latitude>37.5</latitude><longitude>-97.3</longitude></latLong>"
        "<facilityIds><facilityId recordid=\"" +
        Id("FDVR", 2024, 1) +
        "\" type=\"Other\"><id>1</id><description>Permit</description></facilityId></facilityIds>"
        "<contactIds><contactId>" +
        Id("CTVR", 2024, 1) + "</contactId><contactId>" + Id("CTVR", 2024, 2) +
        "</contactId></contactIds></facility>\n";
    // The second facility gives only a street in each address, only a latitude, and an id without
    // a description.
    const std::string second =
        "<facility recordid=\"" + Id("FAVR", 2024, 2) +
        "\"><facilityName>Second</facilityName>"
        "<streetAddress><street>2 Elm</street></streetAddress><mailingAddress><street>PO Box 2</street>"
        "</mailingAddress><latLong><latitude>38</latitude></latLong>"
        "<facilityIds><facilityId recordid=\"" +
        Id("FDVR", 2024, 2) + "\" type=\"Other\"><id>2</id></facilityId></facilityIds></facility>\n";
    // The first contact's type is "Owner/Operator"; the second contact's type element is empty.
    const std::string contacts =
        "<contact recordid=\"" + Id("CTVR", 2024, 1) +
        "\"><firstName>Ann</firstName><lastName>Lee</lastName><contactTypes><contactType>Owner/Operator"
        "</contactType></contactTypes></contact>\n"
        "<contact recordid=\"" +
        Id("CTVR", 2024, 2) +
        "\"><firstName>Bo</firstName><lastName>Ng</lastName><contactTypes><contactType/></contactTypes>"
        "</contact>\n";
    EXPECT_EQ(Stage(Document(Dataset("2024", first + second, contacts))), "ok");
    // first and second are the expected values of the two facilities or contacts. Their
    // identifiers end in 0001 and 0002, so ORDER BY recordId puts the first one first.
    const struct {
        const char* sql;
        const char* first;
        const char* second;
    } fields[] = {
        {"SELECT streetAddressCity || '|' || streetAddressState || '|' || streetAddressZipcode FROM Facilities "
         "ORDER BY recordId",
         "Wichita|KS|67202", "||"},
        {"SELECT mailingAddressCity || '|' || mailingAddressState || '|' || mailingAddressZipcode || '|' || "
         "mailingAddressCountry FROM Facilities ORDER BY recordId",
         "Topeka|KS|66601|USA", "|||"},
        {"SELECT ifnull(longitude, 'NULL') FROM Facilities ORDER BY recordId", "-97.3", "NULL"},
        {"SELECT description FROM FacilityIds ORDER BY recordId", "Permit", ""},
        {"SELECT contactTypes FROM Contacts ORDER BY recordId", "|Owner / Operator|", "||"},
    };
    // Each query must give exactly these two rows. Besides the empty second row, the first shows
    // that "US" is stored as "USA" and that "Owner/Operator" is stored as "Owner / Operator"
    // between bars.
    for (const auto& field : fields)
        EXPECT_EQ(Staged(field.sql), (std::vector<std::string>{field.first, field.second})) << field.sql;
}

// A phone is written for the facility it is directly in or for the contact
// whose phones it is among; anywhere else it is reported with the name of
// the element two levels up, empty when there is none, and not written.
TEST_F(SaxReader, PhoneOutsideAFacilityOrContactIsReportedWhereItIs)
{
    // A phone with only a number, the same one placed in each case.
    const std::string phone =
        "<phone recordid=\"" + Id("PHVR", 2024, 7) + "\"><phoneNumber>555-0100</phoneNumber></phone>";
    const std::string head = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    const struct {
        const char* name;
        std::string document;
        std::string parent;   // of the written phone; empty when none is written
        std::string problem;  // the structure problem filed; empty when none
    } cases[] = {
        {"in a facility", Document(Dataset("2024", Facility(kFacility, phone))), kFacility, ""},
        {"among a contact's phones",
         Document(Dataset("2024", Facility(kFacility, "<contactIds><contactId>" + kContact + "</contactId></contactIds>"),
                          Contact(kContact, "<phones>" + phone + "</phones>"))),
         kContact, ""},
        {"in a chemical", Document(Dataset("2024", Facility(kFacility, Chemical(kChemical, phone)))), "",
         "phone element appeared in an unknown context: chemicals, Plant A, Ammonia"},
        {"in an unknown element of a facility",
         Document(Dataset("2024", Facility(kFacility, "<extra>" + phone + "</extra>"))), "",
         "phone element appeared in an unknown context: facility, Plant A"},
        {"two unknown elements down",
         Document(Dataset("2024", Facility(kFacility, "<outer><inner>" + phone + "</inner></outer>"))), "",
         "phone element appeared in an unknown context: outer, Plant A"},
        {"directly in the root", Document(phone + Dataset("2024", Facility(kFacility, ""))), "",
         "phone element appeared in an unknown context: "},
        {"as the root", head + phone, "", "phone element appeared in an unknown context: "},
    };
    // Phones is emptied each case, so each count holds only this case's phone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Exec("DELETE FROM Phones", staging);
        gQVF.ResetImportProblemsAndCounts();
        EXPECT_EQ(Stage(c.document), "ok");
        std::vector<std::string> filed;
        for (const ImportProblem& problem : Problems(kImportProblemXmlStructure))
            filed.push_back(problem.text);
        // The filed text names the element two levels up, then the open records' names. It ends
        // after "context: " where there is no such element.
        EXPECT_EQ(filed, c.problem.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.problem});
        EXPECT_EQ(Staged("SELECT parentRecordId FROM Phones"),
                  c.parent.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.parent});
    }
}

// A phone element with nothing in it is not staged; the log names it.
TEST_F(SaxReader, AnEmptyPhoneIsSkippedAndNamedInTheLog)
{
    // The phone carries a recordid but an empty number.
    const std::string phone = Id("PHVR", 2024, 8);
    const std::string empty = "<phone recordid=\"" + phone + "\"><phoneNumber></phoneNumber></phone>";
    EXPECT_EQ(Stage(Document(Dataset("2024", Facility(kFacility, empty)))), "ok");
    // No row is staged for it.
    EXPECT_EQ(Staged("SELECT recordId FROM Phones"), std::vector<std::string>{});
    EXPECT_NE(ReadLog().find("skipping empty phone record " + phone), std::string::npos) << ReadLog();
}

TEST_F(SaxReader, TextReachesItsFieldHoweverTheParserSplitsIt)
{
    // 300 KiB is 307,200 bytes.
    const std::string longNotes(300 * 1024, 'n');  // many pieces, across two event blocks
    const struct {
        std::string facilityXml;
        const char* sql;
        std::string stored;
    } cases[] = {
        {"<department>Plant &amp; Mill</department>", "SELECT department FROM Facilities", "Plant & Mill"},
        {"<department><![CDATA[A<B]]>&#67;</department>", "SELECT department FROM Facilities", "A<BC"},
        {"<department>\n   East\n</department>", "SELECT department FROM Facilities", "East"},
        // Text before a child element belongs to no field; after it, to the
        // element again.
        {"<department>Plant <extra>Annex</extra> Mill</department>", "SELECT department FROM Facilities", "Mill"},
        // The text around an element the reader does not know is dropped.
        {"<extra>stray <department>Lab</department> text</extra>", "SELECT department FROM Facilities", "Lab"},
        {"<notes>" + longNotes + "</notes>", "SELECT length(notes) FROM Facilities",
         std::to_string(longNotes.size())},
    };
    // Each case is staged alone on an emptied Facilities table.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.facilityXml.substr(0, 80));
        Exec("DELETE FROM Facilities", staging);
        gQVF.ResetImportProblemsAndCounts();
        EXPECT_EQ(Stage(Document(Dataset("2024", Facility(kFacility, c.facilityXml)))), "ok");
        EXPECT_EQ(Staged(c.sql), std::vector<std::string>{c.stored});
        // None of these splits may file a problem.
        EXPECT_EQ(AllProblems(), "");
    }
}

TEST_F(SaxReader, StateFields)
{
    // A single state field whose data is "abc".
    const std::string stateFields =
        "<stateFields><stateField><label>L</label><qvfFieldname>State01Text</qvfFieldname><data>abc</data>"
        "</stateField></stateFields>";
    // A state without facility state fields: the fields are dropped with one problem.
    EXPECT_EQ(Stage(Document(Dataset("2024", Facility(kFacility, stateFields, "KS")))), "ok");
    ASSERT_EQ(Problems(kImportProblemUnsupportedStateFields).size(), 1u) << AllProblems();
    EXPECT_EQ(Problems(kImportProblemUnsupportedStateFields)[0].text,
              "<b>Ignoring facility state fields for KS.</b>, Plant A");
    // The state field row is dropped, not staged empty.
    EXPECT_EQ(Staged("SELECT count(*) FROM StateFieldsFacilities"), std::vector<std::string>{"0"});

    // A state with them always gets its row, also when the file gives no field.
    gQVF.ResetImportProblemsAndCounts();
    Exec("DELETE FROM Facilities", staging);
    // TX has facility state fields, and this facility gives none.
    EXPECT_EQ(Stage(Document(Dataset("2024", Facility(kFacility, "", "TX")))), "ok");
    EXPECT_EQ(Staged("SELECT parentRecordId || ' ' || state FROM StateFieldsFacilities"),
              std::vector<std::string>{kFacility + " TX"});
    EXPECT_TRUE(Problems(kImportProblemUnsupportedStateFields).empty()) << AllProblems();
}

// External entities would make an import file read other files of the
// machine: with them off nothing outside the import file reaches a record.
TEST_F(SaxReader, ExternalEntitiesAreNotRead)
{
    // The file lies inside the fixture folder, under a name no document can reach unless entities
    // are read.
    const std::string secretPath = PathOf("secret.txt");
    std::ofstream(secretPath) << "TOPSECRET";
    const std::string head = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE epcraTier2Dataset [\n";
    const std::string root = std::string("<epcraTier2Dataset xmlns=\"") + kDataStandardNamespaceUri +
        "\" version=\"1.0.0\">" +
        Dataset("2024", "<facility recordid=\"" + kFacility + "\"><facilityName>&secret;</facilityName></facility>") +
        "</epcraTier2Dataset>\n";
    // The first document uses a general external entity. The second uses a parameter entity that
    // would pull the file in before secret is declared internally as "x".
    const std::string documents[] = {
        head + "<!ENTITY secret SYSTEM \"file://" + secretPath + "\">\n]>\n" + root,
        head + "<!ENTITY % outside SYSTEM \"file://" + secretPath + "\">\n%outside;\n<!ENTITY secret \"x\">\n]>\n" +
            root,
    };
    for (const std::string& document : documents) {
        SCOPED_TRACE(document);
        Exec("DELETE FROM Facilities", staging);
        gQVF.ResetImportProblemsAndCounts();
        EXPECT_EQ(Stage(document), "ok");
        // Whether or not the facility is staged, no staged name may hold the file's text.
        for (const std::string& name : Staged("SELECT facilityName FROM Facilities"))
            EXPECT_EQ(name.find("TOPSECRET"), std::string::npos);
        // Nor may any problem text, such as a parser message quoting what it read.
        EXPECT_EQ(AllProblems().find("TOPSECRET"), std::string::npos);
    }
}

TEST_F(SaxReader, LaterDatasetOfAHigherYearReplacesTheEarlierOne)
{
    // The 2023 facility carries a fee that is no number, so its problem shows whether that dataset
    // was kept.
    const std::string first = Facility(Id("FAVR", 2023, 1), "<feesTotal>x</feesTotal>");
    const std::string second = Facility(Id("FAVR", 2024, 2), "");
    int year = 0;
    EXPECT_EQ(Stage(Document(Dataset("2023", first) + Dataset("2024", second)), &year), "ok");
    EXPECT_EQ(year, 2024);
    EXPECT_EQ(Staged("SELECT recordId FROM Facilities"), std::vector<std::string>{Id("FAVR", 2024, 2)});
    // The earlier dataset's problems and counts went with it.
    EXPECT_TRUE(Problems(kImportProblemNumberFormat).empty()) << AllProblems();
    // Only the 2024 dataset's facility is counted.
    EXPECT_EQ(gQVF._importRecordCounts.facilities, 1);

    // A lower year after a higher one is read and reported, never written.
    gQVF.ResetImportProblemsAndCounts();
    Exec("DELETE FROM Facilities", staging);
    year = 0;
    // The same two datasets in the other order.
    EXPECT_EQ(Stage(Document(Dataset("2024", second) + Dataset("2023", first)), &year), "ok");
    EXPECT_EQ(year, 2024);
    EXPECT_EQ(Staged("SELECT recordId FROM Facilities"), std::vector<std::string>{Id("FAVR", 2024, 2)});
    // The 2023 dataset is still read after the 2024 one, so its fee problem is filed.
    EXPECT_EQ(Problems(kImportProblemNumberFormat).size(), 1u) << AllProblems();
}

// The first dataset empties the staging tables but not what was filed
// before it: a contact outside any dataset, ahead of the first, is still
// reported as associated with no facility rather than dropped unseen.
TEST_F(SaxReader, ContactAheadOfTheFirstDatasetIsReported)
{
    EXPECT_EQ(Stage(Document(Contact(kContact) + Dataset("2024", Facility(kFacility, "")))), "ok");
    const std::vector<ImportProblem> problems = Problems(kImportProblemUnreferencedContact);
    ASSERT_EQ(problems.size(), 1u) << AllProblems();
    EXPECT_EQ(problems[0].text,
              "<b>contact with record ID " + kContact + " is not associated with any facility in the file</b>");
    EXPECT_EQ(Staged("SELECT recordId FROM Facilities"), std::vector<std::string>{kFacility});
}

TEST_F(SaxReader, NaicsCodesOfEarlierYearsAreMapped)
{
    const std::string ids =
        "<facilityIds><facilityId recordid=\"" + Id("FDVR", 2024, 4) +
        "\" type=\"NAICS\"><id>212221</id><description>Gold Ore Mining</description></facilityId></facilityIds>";
    const struct {
        const char* year;
        const char* stored;
    } cases[] = {
        {"2023", "212220 Gold Ore and Silver Ore Mining"},
        {"2024", "212221 Gold Ore Mining"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.year);
        Exec("DELETE FROM FacilityIds", staging);
        gQVF.ResetImportProblemsAndCounts();
        EXPECT_EQ(Stage(Document(Dataset(c.year, Facility(kFacility, ids)))), "ok");
        EXPECT_EQ(Staged("SELECT id || ' ' || description FROM FacilityIds"), std::vector<std::string>{c.stored});
    }
}

TEST_F(SaxReader, AttachmentFilesAreStagedUnderTheFacility)
{
    // The attachment's file sits under import/SitePlansTemp/<facility>, from where it is staged
    // into tmp/attachments.
    Poco::File(PathOf("import/SitePlansTemp/" + kFacility)).createDirectories();
    std::ofstream(PathOf("import/SitePlansTemp/" + kFacility + "/site.pdf")) << "%PDF";
    const std::string attachments = "<attachments><attachment recordid=\"" + Id("SKVR", 2024, 6) +
        "\"><fileName>site.pdf</fileName></attachment></attachments>";
    EXPECT_EQ(Stage(Document(Dataset("2024", Facility(kFacility, attachments)))), "ok");
    EXPECT_TRUE(Poco::File(PathOf("tmp/attachments/" + kFacility + "/site.pdf")).exists()) << AllProblems();
    EXPECT_EQ(Staged("SELECT parentRecordId || ' ' || fileName FROM Attachments"),
              std::vector<std::string>{kFacility + " site.pdf"});

    // A dataset below the best year stages neither the row nor the file.
    Poco::File(PathOf("tmp/attachments")).remove(true);
    Poco::File(PathOf("tmp/attachments")).createDirectories();
    Exec("DELETE FROM Attachments", staging);
    gQVF.ResetImportProblemsAndCounts();
    // The 2024 dataset comes first with another facility. The attachment belongs to the 2023
    // dataset that follows.
    EXPECT_EQ(Stage(Document(Dataset("2024", Facility(Id("FAVR", 2024, 8), "")) +
                             Dataset("2023", Facility(kFacility, attachments)))),
              "ok");
    EXPECT_FALSE(Poco::File(PathOf("tmp/attachments/" + kFacility)).exists());
    EXPECT_EQ(Staged("SELECT count(*) FROM Attachments"), std::vector<std::string>{"0"});
}

// Stands in for the frame: the data folder, the progress shown and a cancel
// switch. The frame's own services come back when it goes.
class ProgressRecorder : public ApplicationServices {
public:
    // Installs itself as the application services while it lives. The destructor registers the
    // frame's services again, so a recorder's effect ends with its scope.
    explicit ProgressRecorder(std::string folder) : _folder(std::move(folder)) { SetApplicationServices(this); }
    ~ProgressRecorder() override { RegisterFrameApplicationServices(); }
    std::string DataFolderPath() override { return _folder; }
    // Resource names come back unchanged.
    std::string ResourceFilePath(const std::string& name) override { return name; }
    void SetProgressMessage(const std::string& operation, const std::string& message) override
    {
        // Each message is kept as "operation: message", the form the cases expect.
        messages.push_back(operation + ": " + message);
    }
    // The reader gets whatever canceled holds at the moment it asks.
    bool IsOperationCanceled() override { return canceled; }

    std::vector<std::string> messages;
    bool canceled = false;

private:
    std::string _folder;
};

TEST_F(SaxReader, ProgressEveryHundredFacilitiesOrContacts)
{
    // Made before any stage, so the reader reports to it for the whole test.
    ProgressRecorder progress(_folder);
    const struct {
        int facilities, chemicals, contacts;
        const char* message;
    } cases[] = {
        {150, 10, 0, nullptr},
        {1200, 5300, 0, "Import: Processed 1,200 facilities, 5,300 chemicals ..."},
        {1201, 5300, 100, "Import: Processed 100 contacts ..."},
        {0, 0, 0, "Import: Processed 0 facilities, 0 chemicals ..."},
    };
    // One state object for all cases, passed to every call.
    SaxReaderState run;
    for (const auto& c : cases) {
        progress.messages.clear();
        // The counts are set directly, without staging, so only UpdateSaxProgress's choice is
        // tested.
        gQVF._importRecordCounts.facilities = c.facilities;
        gQVF._importRecordCounts.chemicals = c.chemicals;
        gQVF._importRecordCounts.contacts = c.contacts;
        UpdateSaxProgress(run);
        // 150 facilities give no message, while 1200 give one with thousands separators. 1201
        // facilities give none, but the 100 contacts give a contact message. All-zero counts also
        // report.
        EXPECT_EQ(progress.messages, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    }
}

// A file's problems name only its own open records, never the ones a file
// read before it left open when its parse stopped.
TEST_F(SaxReader, ProblemsNameNoRecordOfAnEarlierFile)
{
    // A facility holding one chemical.
    const std::string facility = Facility(kFacility, Chemical(kChemical, ""));
    const std::string whole = Document(Dataset("2024", facility));
    const std::string cut = "<chemName>Ammonia</chemName>";
    // The first file is cut just after the chemical's name, so the facility and chemical are open
    // when its parse stops.
    EXPECT_EQ(Stage(whole.substr(0, whole.find(cut) + cut.size())), "ok");
    gQVF.ResetImportProblemsAndCounts();
    // The second file lacks xmlns. Its problem is filed at the root before any record opens, so
    // the text must not end in ", Plant A, Ammonia".
    EXPECT_EQ(Stage(Root(Dataset("2024", facility), "version=\"1.0.0\"")), "ok");
    const std::vector<ImportProblem> problems = Problems(kImportProblemXmlNamespace);
    ASSERT_EQ(problems.size(), 1u) << AllProblems();
    EXPECT_EQ(problems[0].text, "the <b>xmlns attribute of epcraTier2Dataset is missing</b>");
}

// The handler's side stops at the cancel, whatever the parse thread meets
// after it: also a parse error later in the file is not reported.
TEST_F(SaxReader, CancelledParseReportsNothing)
{
    const std::string facility = Facility(kFacility, "");
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"a whole file", Document(Dataset("2024", facility))},
        {"a file cut off after its facility",
         Document(Dataset("2024", facility + "<facility recordid=\"" + Id("FAVR", 2024, 9) + "\"><facilityName>B"))},
    };
    for (const auto& c : cases) {
        gQVF.ResetImportProblemsAndCounts();
        // Made inside the loop, so each case starts with a fresh recorder and the frame's services
        // return at the end of the iteration.
        ProgressRecorder progress(_folder);
        // Cancelled before the stage starts.
        progress.canceled = true;
        EXPECT_EQ(Stage(c.bytes), "ok") << c.name;
        EXPECT_EQ(AllProblems(), "") << c.name;
        // Not even the complete first facility is staged.
        EXPECT_EQ(Staged("SELECT count(*) FROM Facilities"), std::vector<std::string>{"0"}) << c.name;
    }
}

// ---- a file written by the export's record writers, read back -------------

EpcraFacility RoundTripFacility()
{
    // The values cover what the writers must escape: &, < and > in the name, quotes in the notes,
    // and a comma in the certifier. They also set both addresses in full and give the flags both
    // values.
    EpcraFacility f;
    f.recordId = kFacility;
    f.facilityName = "Acme & Sons <North>";
    f.streetAddress.street = "1 Main St";
    f.streetAddress.city = "Wichita";
    f.streetAddress.state = "KS";
    f.streetAddress.zipcode = "67202";
    f.mailingAddress.street = "PO Box 9";
    f.mailingAddress.city = "Wichita";
    f.mailingAddress.state = "KS";
    f.mailingAddress.zipcode = "67201";
    f.mailingAddress.country = "USA";
    f.county = "Sedgwick";
    f.fireDistrict = "District 4";
    f.latLong.latitude = 37.6872;
    f.latLong.longitude = -97.3301;
    f.department = "Operations";
    f.notes = "Gate code \"1234\"";
    f.nameAndTitleOfCertifier = "Ann Lee, Manager";
    f.dateSigned = "2024-02-01";
    f.feesTotal = 150.25;
    f.maxNumOccupants = 25;
    f.sitePlanAttached = true;
    f.dikeDescriptionAttached = true;
    f.manned = 1;
    f.subjectToChemAccidentPrevention = 0;
    f.subjectToEmergencyPlanning302 = 1;
    f.lastModified = "2024-03-01";
    // The facility's phone is a single member, not part of a list.
    f.phone.recordId = Id("PHVR", 2024, 10);
    f.phone.parentRecordId = kFacility;
    f.phone.phoneNumber = "316-555-0100";
    f.phone.phoneType = "24-hour";

    // One chemical with one storage location and one mixture component.
    EpcraChemical c;
    c.recordId = kChemical;
    c.parentRecordId = kFacility;
    c.chemName = "Ammonia";
    c.casNumber = "7664-41-7";
    c.ehs = 1;
    c.pure = true;
    c.gas = true;
    c.hazards[0] = true;
    c.hazards[5] = true;
    c.aveAmount = 1500;
    c.aveAmountCode = "04";
    c.maxAmount = 3000;
    c.maxAmountCode = "05";
    c.daysOnSite = 365;
    c.maxAmtLargestContainer = 500.5;
    c.sameAsLastYear = true;
    c.lastModified = "2024-03-02";
    EpcraStorageLocation location;
    location.recordId = Id("CLVR", 2024, 11);
    location.parentRecordId = kChemical;
    location.locationDescription = "Tank farm";
    location.storageType = "Above ground tank";
    location.pressure = "Ambient pressure";
    location.temperature = "Ambient temperature";
    location.amount.unit = "pounds";
    location.amount.amount = 1500;
    c.storageLocations.push_back(location);
    EpcraMixtureComponent component;
    component.recordId = Id("CMVR", 2024, 12);
    component.parentRecordId = kChemical;
    component.componentName = "Water";
    component.casNumber = "7732-18-5";
    component.ehs = 0;
    component.maxAmountCode = "03";
    component.componentPercentage.weightOrVolume = "weight";
    component.componentPercentage.componentPercentage = 70;
    c.mixtureComponents.push_back(component);
    f.chemicals.push_back(c);

    // Three ids with record numbers 20 to 22; only the NAICS one has a description.
    const struct {
        const char* type;
        const char* id;
        const char* description;
    } ids[] = {{"Dun & Bradstreet", "123456789", ""}, {"NAICS", "325311", "Nitrogenous Fertilizer Manufacturing"},
               {"EIN", "12-3456789", ""}};
    int n = 20;
    for (const auto& one : ids) {
        EpcraFacilityId id;
        id.recordId = Id("FDVR", 2024, n++);
        id.parentRecordId = kFacility;
        id.type = one.type;
        id.id = one.id;
        id.description = one.description;
        f.facilityIds.push_back(id);
    }
    // The file name has a space; its file is written under SitePlansTemp before staging.
    EpcraAttachment attachment;
    attachment.recordId = Id("SKVR", 2024, 30);
    attachment.parentRecordId = kFacility;
    attachment.fileName = "site plan.pdf";
    f.attachments.push_back(attachment);
    return f;
}

EpcraContact RoundTripContact()
{
    // An apostrophe in the last name and both contact types, so the types field holds a list.
    EpcraContact contact;
    contact.recordId = kContact;
    contact.firstName = "Ann";
    contact.lastName = "O'Lee";
    contact.title = "Manager";
    contact.email = "ann@example.com";
    contact.mailingAddress.street = "2 Elm St";
    contact.mailingAddress.city = "Wichita";
    contact.mailingAddress.state = "KS";
    contact.mailingAddress.zipcode = "67203";
    contact.mailingAddress.country = "USA";
    contact.contactTypes = {"Emergency Contact", "Owner / Operator"};
    contact.parentCompanyDunAndBradstreet = "987654321";
    contact.lastModified = "2024-03-03";
    // Two phones with record numbers 40 and 41: a "24-hour" one and a "Work" one.
    for (int i = 0; i < 2; ++i) {
        EpcraPhone phone;
        phone.recordId = Id("PHVR", 2024, 40 + i);
        phone.parentRecordId = kContact;
        phone.phoneNumber = i ? "316-555-0102" : "316-555-0101";
        phone.phoneType = i ? "Work" : "24-hour";
        contact.phones.push_back(phone);
    }
    return contact;
}

// Rows of the table without importDateTime, each as "column=value|...", sorted.
std::vector<std::string> TableRows(sqlite3* connection, const std::string& table)
{
    // Rows are sorted and keyed by column name, so the order of insertion does not matter.
    std::vector<std::string> rows;
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(connection, ("SELECT * FROM " + table).c_str(), -1, &stmt, nullptr), SQLITE_OK);
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
        std::string row;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            // importDateTime is set when staging, so it would differ between the databases.
            if (std::string(sqlite3_column_name(stmt, i)) == "importDateTime")
                continue;
            const unsigned char* text = sqlite3_column_text(stmt, i);
            // A NULL column prints "NULL" while an empty text prints nothing, so the two do not
            // compare equal.
            row += std::string(sqlite3_column_name(stmt, i)) + "=" +
                (text ? reinterpret_cast<const char*>(text) : "NULL") + "|";
        }
        rows.push_back(row);
    }
    sqlite3_finalize(stmt);
    // Sorted, so rows written in a different order still compare equal.
    std::sort(rows.begin(), rows.end());
    return rows;
}

TEST_F(SaxReader, ExportedFileReadsBackFieldForField)
{
    EpcraFacility facility = RoundTripFacility();
    EpcraContact contact = RoundTripContact();
    EpcraContactLink link;
    link.linkId = Id("CKVR", 2024, 50);
    link.facilityRecordId = kFacility;
    link.contactRecordId = kContact;

    // The records as the user's database would hold them.
    std::vector<DatabaseRecord*> stored = {&facility, &facility.phone, &contact, &link};
    for (EpcraChemical& chemical : facility.chemicals) {
        stored.push_back(&chemical);
        for (auto& location : chemical.storageLocations)
            stored.push_back(&location);
        for (auto& component : chemical.mixtureComponents)
            stored.push_back(&component);
    }
    for (auto& id : facility.facilityIds)
        stored.push_back(&id);
    for (auto& attachment : facility.attachments)
        stored.push_back(&attachment);
    for (auto& phone : contact.phones)
        stored.push_back(&phone);
    // ASSERT stops at the first record that cannot be written, as the comparison would mean
    // nothing after it.
    for (DatabaseRecord* record : stored)
        ASSERT_EQ(record->AddToDatabase(db), "ok") << record->GetTableName();

    // The export's writers, as the XML export drives them.
    ExportFiles files("xml", "facilities");
    files.xmlFile.Open(Poco::Path(XmlPath()), "w");
    // exportIndentLevel is global, so it is reset to start the file at the left margin.
    gQVF.exportIndentLevel = 0;
    WriteExportLine(files.xmlFile, "<?xml version=\"1.0\" encoding=\"utf-8\"?>");
    // Same root attributes as Document, so the reader finds the namespace and version it expects.
    DatabaseRecord::AddExportXmlTaggedLineOpener(files, "epcraTier2Dataset", "xmlns", kDataStandardNamespaceUri,
                                                 "version", "1.0.0");
    DatabaseRecord::AddExportXmlTaggedLineOpener(files, "dataset", "reportyear", "2024");
    DatabaseRecord::AddExportXmlTaggedLineOpener(files, "facilities");
    // The link was already stored above. Adding it to the facility makes the facility's writer
    // output the contact reference.
    facility.contactLinks.push_back(link);
    // Counter passed to the facility's writer by reference, starting at 0.
    int contactIds = 0;
    facility.WriteToXmlFile(files, contactIds);
    DatabaseRecord::AddExportXmlTaggedLineCloser(files, "facilities");
    DatabaseRecord::AddExportXmlTaggedLineOpener(files, "contacts");
    // The contact's phones, keyed by its record id, for the contact writer.
    PhonesByOwner phones{{kContact, contact.phones}};
    contact.WriteToXmlFile(files, &phones);
    DatabaseRecord::AddExportXmlTaggedLineCloser(files, "contacts");
    DatabaseRecord::AddExportXmlTaggedLineCloser(files, "dataset");
    DatabaseRecord::AddExportXmlTaggedLineCloser(files, "epcraTier2Dataset");
    // The file must be complete before it is staged.
    ASSERT_EQ(CloseExportFile(files.xmlFile, XmlPath()), "ok");
    // The attachment's file is put where the staging pass takes it from.
    Poco::File(PathOf("import/SitePlansTemp/" + kFacility)).createDirectories();
    std::ofstream(PathOf("import/SitePlansTemp/" + kFacility + "/site plan.pdf")) << "%PDF";

    int year = 0;
    EXPECT_EQ(StagePath(XmlPath(), &year), "ok");
    EXPECT_EQ(year, 2024);
    EXPECT_EQ(AllProblems(), "");
    // Every record table except Settings must hold the same rows in the staging database as in the
    // fixture's db, importDateTime aside.
    for (DatabaseRecord* prototype : DatabaseRecord::AllModuleClasses()) {
        const std::string table = prototype->GetTableName();
        if (table == "Settings")
            continue;
        EXPECT_EQ(TableRows(staging, table), TableRows(db, table)) << table;
    }
    // The attachment's file was staged under the facility.
    EXPECT_TRUE(Poco::File(PathOf("tmp/attachments/" + kFacility + "/site plan.pdf")).exists());
    // One of each record kind was counted.
    EXPECT_EQ(gQVF._importRecordCounts.facilities, 1);
    EXPECT_EQ(gQVF._importRecordCounts.chemicals, 1);
    EXPECT_EQ(gQVF._importRecordCounts.contacts, 1);
}

}  // namespace importxml
