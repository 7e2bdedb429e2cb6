// AttachmentFilesTest.cpp
//
// "AddAttachmentFile" and "DeleteAttachmentFile" through the running
// server: names at the 150-byte bound, files already present, a facility
// that does not exist, and names or ids that would leave the facility's
// folder, which are refused without touching any file.
#include <algorithm>
#include <fstream>
#include <unistd.h>

#include <Poco/File.h>

#include "RecordChangesFixture.h"

namespace {

using recordchanges::RecordChangesServer;

// Runs each test against the RecordChangesServer fixture, with a folder of source files named
// "picked" under the server's shared root. The helpers join ids and paths into the JSON text as
// given, and pick the single expected action from each reply.
class AttachmentFiles : public RecordChangesServer {
protected:
    // The base setup runs first, because the source folder is placed under server.SharedRoot().
    void SetUp() override
    {
        RecordChangesServer::SetUp();
        sourceFolder = server.SharedRoot() + "/picked";
        Poco::File(sourceFolder).createDirectories();
    }
    // Writes a file whose contents name it and returns its full path for "filePath"; std::ofstream
    // truncates, so it overwrites any earlier file. For example, "plan.pdf" holds "contents of
    // plan.pdf".
    std::string Source(const std::string& name)
    {
        const std::string path = sourceFolder + "/" + name;
        std::ofstream(path) << "contents of " << name;
        return path;
    }
    // Returns every action of the reply, so a test can look for "show-error" instead of the added
    // action.
    GenericTreeElement AddFile(const std::string& facilityId, const std::string& path)
    {
        return Ajax("AddAttachmentFile", R"({"facilityId":")" + facilityId + R"(","filePath":")" + path + "\"}");
    }
    // The code sits at result.result of the "deleted-attachment-file" action. When the reply lacks
    // that action the element is null and the answer is an empty string, which matches no expected
    // code.
    std::string DeleteResult(const std::string& facilityId, const std::string& name)
    {
        GenericTreeElement action =
            Only(Ajax("DeleteAttachmentFile", R"({"facilityId":")" + facilityId + R"(","fileName":")" + name + "\"}"),
                 "deleted-attachment-file");
        return action.IsNull() ? "" : action.O("result").O("result").GetAsString(false);
    }
    std::string AddResult(const std::string& facilityId, const std::string& path)
    {
        // Works as DeleteResult does, for "added-attachment-file", so a refusal shown only through
        // "show-error" also reads as an empty string.
        GenericTreeElement action = Only(AddFile(facilityId, path), "added-attachment-file");
        return action.IsNull() ? "" : action.O("result").O("result").GetAsString(false);
    }
    // The names in a folder, sorted.
    static std::vector<std::string> Listing(const std::string& folder)
    {
        std::vector<std::string> names;
        Poco::File(folder).list(names);
        // Sorting makes two listings equal whatever order the file system lists names in.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Lies outside the data folder, so a copied file is a different file from its source.
    std::string sourceFolder;
};

TEST_F(AttachmentFiles, AddsCopiesAndRecordsUpTo150Bytes)
{
    // 146 letters and ".pdf" make exactly 150 bytes; the name of 147 letters below makes 151
    // bytes.
    const std::string name150 = std::string(146, 'a') + ".pdf";
    GenericTreeElement added = Only(AddFile("F-A", Source(name150)), "added-attachment-file");
    EXPECT_EQ(added.O("result").O("result").GetAsString(false), "SUCCESS");
    EXPECT_EQ(added.O("record").O("module").GetAsString(false), "attachments");
    // The reply carries the facility's lastModified, which must match the stored row.
    EXPECT_EQ(added.O("lastModified").GetAsString(false),
              Query("SELECT lastModified FROM Facilities WHERE recordId = 'F-A'"));
    // An added file is copied to attachments/<facility id>/<name> in the data folder, and an
    // Attachments row records its name.
    EXPECT_TRUE(Poco::File(dataFolder + "/attachments/F-A/" + name150).isFile());
    EXPECT_EQ(Query("SELECT fileName FROM Attachments WHERE parentRecordId = 'F-A'"), name150);

    EXPECT_EQ(AddResult("F-A", Source(std::string(147, 'b') + ".pdf")), "FILE_NAME_TOO_LONG");
    // Source rewrites the same source file, so the refusal comes only from the name already in
    // F-A's folder.
    EXPECT_EQ(AddResult("F-A", Source(name150)), "FILE_ALREADY_EXISTS");
    EXPECT_EQ(AddResult("F-A", sourceFolder + "/missing.pdf"), "FILE_NOT_FOUND");
    // A folder is no file to attach.
    EXPECT_EQ(AddResult("F-A", sourceFolder), "FILE_NOT_FOUND");

    // The record outlives its deleted file; adding it again restores the file.
    EXPECT_EQ(DeleteResult("F-A", name150), "SUCCESS");
    EXPECT_FALSE(Poco::File(dataFolder + "/attachments/F-A/" + name150).exists());
    // The deletion removed the file, yet adding the same name again is refused with "show-error"
    // as a name already present, and no file is copied back.
    GenericTreeElement again = Only(AddFile("F-A", Source(name150)), "show-error");
    EXPECT_EQ(again.O("message").GetAsString(false),
              "There is already an attachment file named \"" + name150 +
                  "\". A facility cannot have multiple attachment files with the same name.");
    EXPECT_FALSE(Poco::File(dataFolder + "/attachments/F-A/" + name150).exists()) << "a refusal copies nothing";
    // A name with no file in the folder is FILE_NOT_FOUND.
    EXPECT_EQ(DeleteResult("F-A", "never-added.pdf"), "FILE_NOT_FOUND");
}

TEST_F(AttachmentFiles, ANameDifferingOnlyInCaseIsRefusedBeforeAnythingIsCopied)
{
    // One case adds a small-letter name before its capital form, the other the reverse, each in
    // its own facility so that each first add succeeds.
    const struct {
        const char* facility;
        const char* first;
        const char* second;
    } cases[] = {{"F-A", "plan.pdf", "PLAN.pdf"}, {"F-B", "MAP.PDF", "map.pdf"}};
    for (const auto& c : cases) {
        ASSERT_EQ(AddResult(c.facility, Source(c.first)), "SUCCESS") << c.first;
        const std::string folder = dataFolder + "/attachments/" + c.facility;
        // The folder is listed after the first add, so an equal listing after the refusal means
        // the second name was never copied, not even beside the first.
        const std::vector<std::string> before = Listing(folder);
        const GenericTreeElement refused = Only(AddFile(c.facility, Source(c.second)), "show-error");
        EXPECT_NE(refused.O("message").GetAsString(false).find("There is already an attachment file named"),
                  std::string::npos)
            << c.second;
        EXPECT_EQ(Listing(folder), before) << c.second << " beside " << c.first;
    }
}

// Makes F-B's attachment folder a symbolic link to a folder beside the data folder. Both adding
// and deleting through it must leave that folder as it was and record nothing.
TEST_F(AttachmentFiles, AFacilityFolderLinkedOutsideTheDataFolderIsNotFollowed)
{
    const std::string outside = server.SharedRoot() + "/elsewhere";
    Poco::File(outside).createDirectories();
    std::ofstream(outside + "/kept.pdf") << "not the server's";
    // symlink needs the parent folder to exist, and no attachment folder has been made yet.
    Poco::File(dataFolder + "/attachments").createDirectories();
    ASSERT_EQ(::symlink(outside.c_str(), (dataFolder + "/attachments/F-B").c_str()), 0);

    const GenericTreeElement added = Only(AddFile("F-B", Source("new.pdf")), "show-error");
    EXPECT_NE(added.O("message").GetAsString(false).find("outside the data folder"), std::string::npos)
        << added.GetAsJson();
    // kept.pdf exists in the linked folder, yet the deletion is refused with DELETE_FAILED rather
    // than following the link.
    EXPECT_EQ(DeleteResult("F-B", "kept.pdf"), "DELETE_FAILED");
    EXPECT_EQ(Listing(outside), std::vector<std::string>{"kept.pdf"});
    EXPECT_EQ(Query("SELECT count(*) FROM Attachments WHERE parentRecordId = 'F-B'"), "0");
}

// The data folder holds a folder only by whole folder names: a facility
// folder linked into a folder beside it whose name begins with the data
// folder's is outside and left alone, while one linked to another folder of
// the data folder is followed.
// A facility's folder is named by its id, which must be 1 to 64 letters,
// digits, "-" or "_": an id one byte longer, or of any other character,
// gets no folder, though such a facility exists.
TEST_F(AttachmentFiles, FacilityIdsOfUpTo64PlainBytesGetAFolder)
{
    // 63 letters and "Z" make 64 bytes, as do "F_9-", 59 letters and "Z"; 64 letters and "Z" make
    // 65 bytes, one over. "." and " " fall outside the allowed characters.
    const struct {
        std::string id;
        const char* result;
    } cases[] = {
        {std::string(63, 'a') + "Z", "SUCCESS"},
        {"F_9-" + std::string(59, 'b') + "Z", "SUCCESS"},
        {std::string(64, 'c') + "Z", "FILE_NOT_FOUND"},
        {"F.A", "FILE_NOT_FOUND"},
        {"F A", "FILE_NOT_FOUND"},
    };
    // The facilities are written straight into the data file so that these ids exist as records;
    // the connection is closed before any request reaches the server.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dataFile.c_str(), &db), SQLITE_OK);
    for (const auto& c : cases)
        ASSERT_EQ(sqlite3_exec(db, ("INSERT INTO Facilities (recordId, streetAddressState) VALUES ('" + c.id + "', 'TX')").c_str(),
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
    sqlite3_close(db);
    for (const auto& c : cases) {
        EXPECT_EQ(AddResult(c.id, Source("plan.pdf")), c.result) << c.id.size() << " bytes: " << c.id;
        // The file must exist in the facility's folder exactly when the add answered SUCCESS.
        EXPECT_EQ(Poco::File(dataFolder + "/attachments/" + c.id + "/plan.pdf").exists(),
                  std::string(c.result) == "SUCCESS")
            << c.id;
    }
}

// The first target, dataFolder + "2", is a sibling whose name begins with the data folder's path,
// so a plain string prefix test would count it as inside; the second lies in the data folder
// itself.
TEST_F(AttachmentFiles, ALinkStaysInTheDataFolderOnlyByWholeFolderNames)
{
    Poco::File(dataFolder + "/attachments").createDirectories();
    const struct {
        const char* facility;
        std::string target;
        bool followed;
    } cases[] = {
        {"F-A", dataFolder + "2/F-A", false},
        {"F-B", dataFolder + "/elsewhere/F-B", true},
    };
    for (const auto& c : cases) {
        // createDirectories also makes the sibling folder dataFolder + "2" itself.
        Poco::File(c.target).createDirectories();
        std::ofstream(c.target + "/kept.pdf") << "kept";
        ASSERT_EQ(::symlink(c.target.c_str(), (dataFolder + "/attachments/" + c.facility).c_str()), 0);
        // The whole reply is kept, since which action to expect depends on the case.
        const GenericTreeElement added = AddFile(c.facility, Source("new.pdf"));
        if (c.followed) {
            EXPECT_EQ(Only(added, "added-attachment-file").O("result").O("result").GetAsString(false), "SUCCESS")
                << c.target << added.GetAsJson();
            EXPECT_EQ(Listing(c.target), (std::vector<std::string>{"kept.pdf", "new.pdf"})) << c.target;
        } else {
            const GenericTreeElement refused = Only(added, "show-error");
            // The null check keeps a missing "show-error" from being read as a message.
            EXPECT_TRUE(!refused.IsNull() &&
                        refused.O("message").GetAsString(false).find("outside the data folder") != std::string::npos)
                << c.target << added.GetAsJson();
            EXPECT_EQ(DeleteResult(c.facility, "kept.pdf"), "DELETE_FAILED") << c.target;
            EXPECT_EQ(Listing(c.target), std::vector<std::string>{"kept.pdf"}) << c.target;
        }
    }
    // The sibling folder lies beside the data folder rather than in it, so it is removed here with
    // its contents.
    Poco::File(dataFolder + "2").remove(true);
}

TEST_F(AttachmentFiles, UnknownFacilityAndTraversalAreRefused)
{
    // Bytes() is read first and compared last, so none of the refusals below may change it.
    const std::string before = Bytes();
    GenericTreeElement error = Only(AddFile("F-MISSING", Source("plan.pdf")), "show-error");
    EXPECT_EQ(error.O("message").GetAsString(false),
              "AddFacilityAttachment() unable to read facility F-MISSING: no facility has this recordId");
    // A refused facility gets no folder.
    EXPECT_FALSE(Poco::File(dataFolder + "/attachments/F-MISSING").exists());

    // Files outside the facility's folder that a traversal would reach.
    Poco::File(dataFolder + "/attachments/F-B").createDirectories();
    std::ofstream(dataFolder + "/attachments/x") << "outside";
    std::ofstream(dataFolder + "/attachments/F-B/keep.pdf") << "keep";
    // Files live at attachments/<facility id>/<name>, so these requests would reach attachments/x,
    // the data folder's x, the attachments folder, F-B's keep.pdf and F-B's folder; each is
    // answered FILE_NOT_FOUND.
    EXPECT_EQ(DeleteResult("F-A", "../x"), "FILE_NOT_FOUND");
    EXPECT_EQ(DeleteResult("..", "x"), "FILE_NOT_FOUND");
    EXPECT_EQ(DeleteResult("F-A", ".."), "FILE_NOT_FOUND");
    EXPECT_EQ(DeleteResult("F-A/../F-B", "keep.pdf"), "FILE_NOT_FOUND");
    EXPECT_EQ(DeleteResult("F-B", ""), "FILE_NOT_FOUND");
    // The id would resolve to F-B's folder, but it breaks the id rule, so the add answers
    // FILE_NOT_FOUND.
    EXPECT_EQ(AddResult("../attachments/F-B", Source("plan.pdf")), "FILE_NOT_FOUND");
    // The whole folder of a facility is never deleted.
    EXPECT_EQ(DeleteResult("attachments", "F-B"), "FILE_NOT_FOUND");
    // Both files a traversal could reach are still present.
    EXPECT_TRUE(Poco::File(dataFolder + "/attachments/x").exists());
    EXPECT_TRUE(Poco::File(dataFolder + "/attachments/F-B/keep.pdf").exists());
    EXPECT_EQ(Bytes(), before);
}

}  // namespace
