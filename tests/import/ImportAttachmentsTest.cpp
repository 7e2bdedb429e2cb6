// ImportAttachmentsTest.cpp
//
// The copy of imported attachment files into tmp/attachments/<facility>: where
// the file is sought, what it is called afterwards, what is reported, and
// that names from the file never lead a copy out of its folders.
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include <Poco/Path.h>

#include "ImportCoreFixture.h"
#include "util/ChunkedFile.h"

namespace importcore {

namespace {
const char kFileId[] = "FAVR2024ABCDEF123456";
const char kStagedId[] = "FAVR2024GHJKLM789012";
}  // namespace

class ImportAttachments : public ImportCoreTest {
protected:
    void SetUp() override
    {
        ImportCoreTest::SetUp();
        importFolder = folder + "/import";
        // SetUp builds three files: site.pdf inside the facility folder, c.pdf in a nested a/b
        // folder that no facility owns, and secret.txt beside the import folder, which several
        // names below try to reach with "..".
        Write("import/SitePlansTemp/" + std::string(kFileId) + "/site.pdf", "PDF one");
        Write("import/SitePlansTemp/a/b/c.pdf", "PDF two");
        Write("secret.txt", "outside");
    }
    // Gives where a name should land below tmp/attachments in the application's data path, so
    // checks stay independent of the fixture folder.
    std::string Staged(const std::string& name) const
    {
        return gZorvanApplication._dataFilePath + "/tmp/attachments/" + name;
    }
    // Every call passes the same facility ID, "Plant A", an empty Poco::Path, 7 and 2. The tests
    // expect 7 and 2 as the line and column of each reported problem, and "Plant A" with the
    // facility ID at the end of each log line. With log left null, nothing is written to a log.
    void Copy(const std::string& fileName, const std::string& stagedId = kStagedId, TextFileObject* log = nullptr)
    {
        gQVF.CopyImportAttachment(importFolder, fileName, kFileId, stagedId, "Plant A", Poco::Path(), 7, 2, log);
    }
    std::string importFolder;
};

TEST_F(ImportAttachments, CopiesFromTheFacilityFolderUnderTheStagedIdentifier)
{
    // Each row gives a name as the import gives it, where the copy must land, and the one problem
    // category it must raise.
    const struct {
        const char* fileName;
        const char* staged;  // path below tmp/attachments, empty when nothing is copied
        int category;        // -1 when nothing is reported
        const char* text;
    } cases[] = {
        {"site.pdf", "FAVR2024GHJKLM789012/site.pdf", -1, ""},
        {"FAVR2024ABCDEF123456/site.pdf", "FAVR2024GHJKLM789012/site.pdf", -1, ""},
        {"FAVR2024abcdef123456/SITE.PDF", "FAVR2024GHJKLM789012/SITE.PDF", -1, ""},  // found ignoring case
        {"a/b/c.pdf", "", 27, "<b>attachment file could not be copied: a/b/c.pdf</b>"},
        {"", "", 26, "<b>attachment for facility FAVR2024ABCDEF123456 did not contain a fileName</b>"},
        {"missing.pdf", "", 26, "<b>attachment file could not be found: missing.pdf</b>"},
        {"FAVR2024ABCDEF123456\\site.pdf", "", 26,
         "<b>attachment file could not be found: FAVR2024ABCDEF123456\\site.pdf</b>"},
        {"../../secret.txt", "", 26, "<b>attachment file could not be found: ../../secret.txt</b>"},
        {"FAVR2024ABCDEF123456/../../../secret.txt", "", 26,
         "<b>attachment file could not be found: FAVR2024ABCDEF123456/../../../secret.txt</b>"},
        {"<i>x</i>.pdf", "", 26, "<b>attachment file could not be found: &lt;i&gt;x&lt;/i&gt;.pdf</b>"},
    };
    // Problems are reset and tmp is removed recursively before each row, so a file staged by an
    // earlier row cannot satisfy a later check.
    for (const auto& c : cases) {
        gQVF.ResetImportProblemsAndCounts();
        if (Exists(gZorvanApplication._dataFilePath + "/tmp"))
            Poco::File(gZorvanApplication._dataFilePath + "/tmp").remove(true);
        Copy(c.fileName);
        if (*c.staged != '\0') {
            // The content "PDF one" shows the copy came from the facility folder and not from
            // a/b/c.pdf.
            EXPECT_EQ(Read(Staged(c.staged)), "PDF one") << c.fileName;
        }
        // Both categories are checked on every row: the expected one must hold exactly one problem
        // and the other none. For example, "a/b/c.pdf" leaves one entry in 27 and none in 26,
        // while an empty name leaves one in 26.
        for (int type : {26, 27}) {
            if (type != c.category) {
                EXPECT_TRUE(Category(type).problems.empty()) << c.fileName;
                continue;
            }
            ASSERT_EQ(Category(type).problems.size(), 1u) << c.fileName;
            EXPECT_EQ(Category(type).problems[0].text, c.text);
            EXPECT_EQ(Category(type).problems[0].lineNumber, 7);
            EXPECT_EQ(Category(type).problems[0].columnNumber, 2);
        }
        // Whatever the row, secret.txt must reach neither the fixed data folder nor the staged
        // folder.
        EXPECT_FALSE(Exists(folder + "/data/tmp/attachments/secret.txt"));
        EXPECT_FALSE(Exists(Staged(std::string(kStagedId) + "/secret.txt"))) << c.fileName;
    }
}

TEST_F(ImportAttachments, NamesNeverLeadOutOfTheirFolders)
{
    // A link inside the attachments folder that points outside is not followed.
    ASSERT_EQ(
        ::symlink((folder + "/secret.txt").c_str(), (importFolder + "/SitePlansTemp/" + kFileId + "/link.pdf").c_str()),
        0);
    // The link exists inside the facility folder, yet it is reported under category 26 like a
    // missing file and nothing is staged.
    Copy("link.pdf");
    EXPECT_EQ(Category(26).problems.size(), 1u);
    EXPECT_FALSE(Exists(Staged(std::string(kStagedId) + "/link.pdf")));

    // A staged identifier that is not one folder name gets no folder.
    for (const char* stagedId : {"../escape", "..", "a/b", ""}) {
        // Each staged identifier here is empty, is "..", or holds a slash. The file is found but
        // not copied, so exactly one category 27 problem is expected per identifier.
        gQVF.ResetImportProblemsAndCounts();
        Copy("site.pdf", stagedId);
        EXPECT_EQ(Category(27).problems.size(), 1u) << stagedId;
    }
    // The escaping identifiers must leave nothing directly in tmp.
    EXPECT_FALSE(Exists(gZorvanApplication._dataFilePath + "/tmp/escape"));
    EXPECT_FALSE(Exists(gZorvanApplication._dataFilePath + "/tmp/site.pdf"));
}

TEST_F(ImportAttachments, FolderFoundIgnoringCaseAndRepeatedCopiesReplace)
{
    // After the rename only "sitePlansTemp" exists, so a successful copy shows that this folder is
    // looked up ignoring case.
    Poco::File(importFolder + "/SitePlansTemp").renameTo(importFolder + "/sitePlansTemp");
    Copy("site.pdf");
    // The second copy targets the same staged file as the first and must replace it without
    // raising a problem.
    Copy(std::string(kFileId) + "/site.pdf");
    EXPECT_TRUE(Category(26).problems.empty());
    EXPECT_TRUE(Category(27).problems.empty());
    EXPECT_EQ(Read(Staged(std::string(kStagedId) + "/site.pdf")), "PDF one");
}

TEST_F(ImportAttachments, LogLinesWithoutMarkupAndWithTheirLineEnds)
{
    const std::string logPath = folder + "/import_log.txt";
    {
        TextFileObject log;
        log.OpenFile(logPath.c_str(), "wb");
        ASSERT_NE(log.file, nullptr);
        // Empty name, missing file, uncopyable file, then a successful copy. The expected log has
        // no line for the success, strips the <b> tags, and appends the plant name and facility ID
        // to each line.
        Copy("", kStagedId, &log);
        Copy("missing.pdf", kStagedId, &log);
        Copy("a/b/c.pdf", kStagedId, &log);
        Copy("site.pdf", kStagedId, &log);
        TextFileObject closed;
        // Category 26 ends with three entries (empty name, missing.pdf twice), but only two lines
        // of that category are in the log, so a log object that was never opened still leaves the
        // problem recorded.
        Copy("missing.pdf", kStagedId, &closed);  // not open: recorded, not logged
    }
    // The inner block ends before this read, so the log object is destroyed before its file is
    // read. The expected text keeps an empty line after the not-found line and a single line end
    // after the other two.
    EXPECT_EQ(Read(logPath),
              "attachment for facility FAVR2024ABCDEF123456 did not contain a fileName, Plant A (Facility ID: "
              "FAVR2024ABCDEF123456)\n"
              "attachment file could not be found: missing.pdf, Plant A (Facility ID: FAVR2024ABCDEF123456)\n\n"
              "attachment file could not be copied: a/b/c.pdf, Plant A (Facility ID: FAVR2024ABCDEF123456)\n");
    EXPECT_EQ(Category(26).problems.size(), 3u);
}

}  // namespace importcore
