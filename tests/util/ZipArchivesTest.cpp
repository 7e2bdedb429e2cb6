// ZipArchivesTest.cpp
//
// Tests of archive listing, packing and unpacking on real archives, among
// them crafted ones whose entries try to write outside the target folder
// ("../evil", absolute paths, backslashes, drive letters, symbolic links,
// and a local header that lies about its name).
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <functional>
#include <pthread.h>
#include <stdexcept>
#include <sys/stat.h>
#include <zip.h>

#include <Poco/DirectoryIterator.h>

#include "util/ZipArchives.h"
#include "support/TempFolder.h"

namespace {

// One archive entry to write. When symlink is set, content becomes the link target, as with "/etc"
// in the escape cases.
struct Entry {
    std::string name;
    std::string content;
    bool symlink = false;
};

// Writes an archive with libzip, names taken as they stand.
void MakeArchive(const std::string& path, const std::vector<Entry>& entries)
{
    int error = 0;
    // ZIP_TRUNCATE replaces any archive already at path. The tests that reuse one path, such as
    // crafted.zip or limits.zip, rely on this to start every case from an archive holding only
    // that case's entries.
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const Entry& entry : entries) {
        zip_int64_t index;
        // A name ending in '/' becomes a directory entry with no data. Every other name is added
        // as a file.
        if (!entry.name.empty() && entry.name.back() == '/') {
            index = zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_RAW);
        } else {
            // With freep set to 0, libzip reads entry.content straight from the caller's buffer
            // when zip_close writes the archive. The entries vector must therefore stay alive
            // until the close at the end of this function, which it does because it is held by
            // reference.
            zip_source_t* source = zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
            // ZIP_FL_ENC_RAW stores the name bytes without conversion. This lets names such as
            // "../evil", "a\\..\\..\\evil" or "C:/evil" reach the archive exactly as written.
            index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_RAW);
            // Entries are stored uncompressed so their content appears verbatim in the archive
            // file. ReplaceBytesOnce and DeclareSizes depend on this to find and patch the bytes.
            zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
        }
        // A failing ASSERT only returns from this helper. The calling test goes on, but gtest has
        // already marked it failed.
        ASSERT_GE(index, 0) << entry.name << ": " << zip_strerror(archive);
        // The upper 16 bits of the external attributes hold the Unix mode. S_IFLNK there tells an
        // unpacker to treat the content as a symbolic link target.
        if (entry.symlink)
            zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
    }
    // Nothing is written to disk until zip_close succeeds.
    ASSERT_EQ(zip_close(archive), 0);
}

// Lists entry names as libzip reads them from the central directory, in archive order. It returns
// an empty list when the file cannot be opened as an archive.
std::vector<std::string> EntryNames(const std::string& path)
{
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    std::vector<std::string> names;
    if (archive == nullptr)
        return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i)
        names.push_back(zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW));
    zip_discard(archive);
    return names;
}

std::string Describe(const ZipTreeElement& node)
{
    // Renders a tree as text, appending "/" to folders and wrapping children in braces. For
    // example, a folder a holding x.csv renders as "a/{x.csv}".
    std::string text = node.name + (node.isDirectory ? "/" : "");
    if (node.children.empty())
        return text;
    text += "{";
    for (size_t i = 0; i < node.children.size(); ++i)
        text += (i ? " " : "") + Describe(node.children[i]);
    return text + "}";
}

std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    // A default-constructed Poco::DirectoryIterator is the end iterator.
    for (Poco::DirectoryIterator it(folder), end; it != end; ++it)
        names.push_back(it.name());
    // Sorting makes the comparisons independent of the order the directory is read in.
    std::sort(names.begin(), names.end());
    return names;
}

// Replaces only the first occurrence. In a stored archive a name appears in the local header
// before the central directory, and content appears only once. Every caller swaps bytes of equal
// length ("xx/evil" and "../evil" are both 7 bytes), so no offset in the archive moves.
void ReplaceBytesOnce(const std::string& path, const std::string& from, const std::string& to)
{
    std::string bytes = TempFolder::Read(path);
    const size_t at = bytes.find(from);
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, from.size(), to);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace

TEST(ZipArchives, GetZipArchiveTreeListsFilesInArchiveOrder)
{
    TempFolder temp;
    const std::string path = temp.Path("tree.zip");
    MakeArchive(path,
                {{"a/", ""},
                 {"a/b/x.csv", "x"},
                 {"__MACOSX/a/._x.csv", "m"},
                 {"a/y.csv", "y"},
                 {"top.txt", "t"},
                 {"empty/", ""},
                 {"a/b/z.csv", "z"}});
    ZipTreeElement root;
    EXPECT_EQ(GetZipArchiveTree(path.c_str(), root), "ok");
    // The expected tree leaves out the __MACOSX entry and the empty "empty/" folder. It merges the
    // explicit "a/" entry with the folders implied by the file names, and it keeps the order in
    // which names first appear: b before y.csv, and a before top.txt.
    EXPECT_EQ(Describe(root), "root/{a/{b/{x.csv z.csv} y.csv} top.txt}");
}

TEST(ZipArchives, GetZipArchiveTreeRejectsWhatIsNotAZip)
{
    TempFolder temp;
    ZipTreeElement root;
    // The root is expected to stay without children after a refusal. A missing file gets the same
    // message as a file that is not an archive.
    EXPECT_EQ(GetZipArchiveTree(temp.Write("text.zip", "just some text").c_str(), root), "The ZIP file is not valid.");
    EXPECT_EQ(Describe(root), "root/");
    EXPECT_EQ(GetZipArchiveTree(temp.Path("missing.zip").c_str(), root), "The ZIP file is not valid.");

    // A 22-byte end-of-central-directory record whose counts and offsets are all zero, which is a
    // valid archive with no entries.
    const std::string emptyArchive("PK\x05\x06" + std::string(18, '\0'));
    EXPECT_EQ(GetZipArchiveTree(temp.Write("empty.zip", emptyArchive).c_str(), root), "ok");
    EXPECT_TRUE(root.children.empty());
    EXPECT_EQ(GetZipArchiveTreeFromBuffer(emptyArchive.data(), emptyArchive.size(), root), "ok");
}

// Runs the work on a thread with a small stack, as the server's workers have
// (a recursion per folder level of a crafted archive overflowed such a stack).
void RunOnSmallStack(const std::function<void()>& work)
{
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    // 512 KiB is the small stack the test needs to fit within.
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 512 * 1024), 0);
    pthread_t thread;
    // A lambda without captures converts to the plain function pointer that pthread_create
    // requires.
    auto run = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    // pthread_create takes a void*, so constness is cast away here and restored inside run. The
    // join below keeps work alive for as long as the thread uses it.
    ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)), 0);
    pthread_attr_destroy(&attributes);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
}

TEST(ZipArchives, GetZipArchiveTreeListsTheDeepestNamesWithoutRecursing)
{
    TempFolder temp;
    const std::string path = temp.Path("deep.zip");
    std::string deepName;
    // The name is 32766 × 2 + 1 = 65533 bytes, which fits the 16-bit name length field.
    const int levels = 32766;  // the longest name a zip entry can hold
    for (int i = 0; i < levels; ++i)
        deepName += "a/";
    deepName += "f";
    MakeArchive(path, {{deepName, "x"}, {"top.txt", "t"}});

    std::string status;
    int depth = 0;
    std::string leaf;
    size_t topLevel = 0;
    RunOnSmallStack([&] {
        const std::string text = TempFolder::Read(path);
        ZipTreeElement root;
        // The buffer is read inside the small-stack thread, so the listing itself runs under that
        // limit.
        status = GetZipArchiveTreeFromBuffer(text.data(), text.size(), root);
        topLevel = root.children.size();
        const ZipTreeElement* node = &root;
        // Following each first child walks the deep branch, because the deep entry comes before
        // top.txt.
        while (!node->children.empty()) {
            node = &node->children.front();
            ++depth;
        }
        leaf = node->name;
        // A second listing into the same tree replaces the first one.
        status += "," + GetZipArchiveTree(path.c_str(), root);
    });
    EXPECT_EQ(status, "ok,ok");
    EXPECT_EQ(topLevel, 2u);
    // levels + 1 counts the 32766 folders "a" plus the leaf "f".
    EXPECT_EQ(depth, levels + 1);
    EXPECT_EQ(leaf, "f");
}

TEST(ZipArchives, ZipDirectoryThenUnzipRoundTrips)
{
    TempFolder temp;
    Poco::File(temp.Path("source/sub")).createDirectories();
    temp.Write("source/a.txt", "alpha");
    // Building the std::string with an explicit length keeps the embedded NUL and the 0xFF byte,
    // so the test checks that binary data survives the round trip.
    temp.Write("source/sub/b.txt", std::string("beta\0\xFF", 6));
    const std::string archive = temp.Path("out.zip");

    testing::internal::CaptureStdout();
    const std::string status = ZipDirectoryToZipArchive(temp.Path("source").c_str(), archive.c_str());
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_EQ(status, "ok");
    // The packer prints its own name and both paths to stdout. The test captures and checks that
    // output.
    EXPECT_EQ(printed,
              "ZipDirectoryToMinizArchive()\n    directoryPath = " + temp.Path("source") +
                  ",\n    archivePath = " + archive + "\n");
    std::vector<std::string> names = EntryNames(archive);
    // The names are sorted because the test does not depend on the order in which the packer adds
    // files. The folder gets its own "sub/" entry.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "sub/", "sub/b.txt"}));

    EXPECT_EQ(UnzipZipArchiveToDirectory(archive.c_str(), temp.Path("copy").c_str()), "ok");
    EXPECT_EQ(TempFolder::Read(temp.Path("copy/a.txt")), "alpha");
    EXPECT_EQ(TempFolder::Read(temp.Path("copy/sub/b.txt")), std::string("beta\0\xFF", 6));
}

TEST(ZipArchives, ZipDirectoryReportsFailures)
{
    TempFolder temp;
    testing::internal::CaptureStdout();
    // The first call has a missing source folder; the second has an output folder that does not
    // exist.
    EXPECT_NE(ZipDirectoryToZipArchive(temp.Path("missing").c_str(), temp.Path("a.zip").c_str()), "ok");
    EXPECT_NE(ZipDirectoryToZipArchive(temp.path.c_str(), temp.Path("no/such/folder/a.zip").c_str()), "ok");
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(TempFolder::Exists(temp.Path("a.zip")));
}

TEST(ZipArchives, ZipDirectoryThatFailsLeavesThePreviousArchive)
{
    TempFolder temp;
    Poco::File(temp.Path("source")).createDirectories();
    temp.Write("source/a.txt", "alpha");
    // A dangling symbolic link in the source is what makes packing fail in this test.
    ASSERT_EQ(::symlink(temp.Path("gone").c_str(), temp.Path("source/dangling").c_str()), 0);
    const std::string archive = temp.Write("out.zip", "previous");
    testing::internal::CaptureStdout();
    EXPECT_NE(ZipDirectoryToZipArchive(temp.Path("source").c_str(), archive.c_str()), "ok");
    testing::internal::GetCapturedStdout();
    // The existing archive must still hold its old bytes, so a failed pack may not truncate or
    // replace the destination.
    EXPECT_EQ(TempFolder::Read(archive), "previous");
}

TEST(ZipArchives, UnzipRefusesEntriesThatLeaveTheFolder)
{
    TempFolder temp;
    // The absolute target is kept inside the temporary folder, so a write that escaped would show
    // up in FolderEntries or Exists.
    const std::string absoluteTarget = temp.Path("absolute-evil");
    const struct {
        const char* label;
        std::vector<Entry> entries;
    } cases[] = {
        {"dot-dot", {{"ok.txt", "ok"}, {"../evil", "evil"}}},
        {"nested dot-dot", {{"a/../../evil", "evil"}}},
        {"absolute", {{"ok.txt", "ok"}, {absoluteTarget, "evil"}}},
        {"backslash", {{"a\\..\\..\\evil", "evil"}}},
        {"drive letter", {{"C:/evil", "evil"}}},
        {"symbolic link", {{"ok.txt", "ok"}, {"link", "/etc", true}}},
    };
    // Cases that put "ok.txt" first check that the refusal comes before any entry is written. If
    // it came later, ok.txt or the target folder would remain.
    for (const auto& c : cases) {
        const std::string archive = temp.Path("crafted.zip");
        MakeArchive(archive, c.entries);
        const std::string target = temp.Path("target");
        try {
            UnzipZipArchiveToDirectory(archive.c_str(), target.c_str());
            ADD_FAILURE() << c.label << ": unpacked";
        } catch (const std::runtime_error& e) {
            // rfind(prefix, 0) == 0 tests that the message starts with the prefix, whatever reason
            // follows it.
            EXPECT_EQ(std::string(e.what()).rfind("unable to unzip the archive: " + archive + ": ", 0), 0)
                << c.label << ": " << e.what();
        }
        EXPECT_EQ(FolderEntries(temp.path), (std::vector<std::string>{"crafted.zip"}))
            << c.label << ": nothing is written, inside the target folder or beside it";
        EXPECT_FALSE(TempFolder::Exists(absoluteTarget));
    }
}

TEST(ZipArchives, UnzipRefusesNamesTheFileSystemCannotTakeBeforeWritingAnything)
{
    TempFolder temp;
    // 32 "d/" components plus "f.txt" make 33 levels, because the file name counts as a level.
    std::string levels33;
    for (int i = 0; i < 32; ++i)
        levels33 += "d/";
    std::string longPath;  // 17 names of 249 bytes: 4,250 bytes in all
    // No single component exceeds 249 bytes, so only the total length can trigger the refusal
    // here.
    for (int i = 0; i < 17; ++i)
        longPath += (i > 0 ? "/" : "") + std::string(249, 'p');
    const struct {
        const char* label;
        std::string name;
        const char* reason;
    } cases[] = {
        {"33 levels", levels33 + "f.txt", "has 33 folder levels, more than the 32"},
        {"a 256-byte name", "sub/" + std::string(256, 'n'), "longer than the file system allows"},
        {"a 4,250-byte path", longPath, "longer than the file system allows"},
    };
    for (const auto& c : cases) {
        const std::string archive = temp.Path("crafted.zip");
        // "first.txt" comes first so the test can check that nothing is written before the bad
        // name is refused.
        MakeArchive(archive, {{"first.txt", "first"}, {c.name, "x"}});
        try {
            UnzipZipArchiveToDirectory(archive.c_str(), temp.Path("target").c_str());
            ADD_FAILURE() << c.label << ": unpacked";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.label << ": " << e.what();
            // The size bound checks that a long name is shortened in the message rather than
            // quoted whole.
            EXPECT_LT(std::string(e.what()).size(), 600u) << c.label << ": the message quotes the whole name";
        }
        EXPECT_EQ(FolderEntries(temp.path), (std::vector<std::string>{"crafted.zip"})) << c.label;
    }
    // 32 levels are unpacked.
    MakeArchive(temp.Path("deep.zip"), {{levels33.substr(2) + "f.txt", "deep"}});
    EXPECT_EQ(UnzipZipArchiveToDirectory(temp.Path("deep.zip").c_str(), temp.Path("deep").c_str()), "ok");
    EXPECT_EQ(TempFolder::Read(temp.Path("deep/" + levels33.substr(2) + "f.txt")), "deep");
}

TEST(ZipArchives, UnzipChecksLocalHeadersToo)
{
    // The central directory says "xx/evil"; the local header that POCO reads says "../evil".
    TempFolder temp;
    const std::string archive = temp.Path("lying.zip");
    MakeArchive(archive, {{"xx/evil", "evil"}});
    // The first match is in the local header. The central directory keeps "xx/evil", as the next
    // line confirms.
    ReplaceBytesOnce(archive, "xx/evil", "../evil");
    ASSERT_EQ(EntryNames(archive), (std::vector<std::string>{"xx/evil"}));

    try {
        UnzipZipArchiveToDirectory(archive.c_str(), temp.Path("target").c_str());
        ADD_FAILURE() << "unpacked";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("\"../evil\" would be written outside the folder"), std::string::npos)
            << e.what();
    }
    EXPECT_FALSE(TempFolder::Exists(temp.Path("evil")));
}

TEST(ZipArchives, UnzipFailsOnAMissingOrDamagedArchive)
{
    TempFolder temp;
    const std::string missing = temp.Path("missing.zip");
    try {
        UnzipZipArchiveToDirectory(missing.c_str(), temp.Path("target").c_str());
        ADD_FAILURE() << "unpacked a missing archive";
    } catch (const std::runtime_error& e) {
        // A missing archive gives an exact message naming its path.
        EXPECT_EQ(std::string(e.what()), "the archive is not valid: " + missing);
    }
    EXPECT_THROW(UnzipZipArchiveToDirectory(temp.Write("text.zip", "not a zip").c_str(), temp.Path("t").c_str()),
                 std::runtime_error);

    // A damaged entry (its stored bytes no longer match the checksum) fails the whole unpack.
    const std::string damaged = temp.Path("damaged.zip");
    MakeArchive(damaged, {{"a.txt", "hello checksum"}});
    // Changing one stored byte keeps the sizes valid, but the data no longer matches the CRC-32
    // recorded for it.
    ReplaceBytesOnce(damaged, "hello checksum", "jello checksum");
    try {
        UnzipZipArchiveToDirectory(damaged.c_str(), temp.Path("target").c_str());
        ADD_FAILURE() << "unpacked a damaged archive";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("\"a.txt\" is damaged"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(TempFolder::Exists(temp.Path("target/a.txt"))) << "no partly written file is kept";

    // An entry that fails after others were written takes them all away.
    const std::string second = temp.Path("second-damaged.zip");
    // sub/good.txt is written before b.txt fails. The check below expects the whole target folder,
    // and its subfolder with it, to be gone.
    MakeArchive(second, {{"sub/good.txt", "good"}, {"b.txt", "hello checksum"}});
    ReplaceBytesOnce(second, "hello checksum", "jello checksum");
    EXPECT_THROW(UnzipZipArchiveToDirectory(second.c_str(), temp.Path("target").c_str()), std::runtime_error);
    EXPECT_FALSE(TempFolder::Exists(temp.Path("target"))) << "what was unpacked is removed";
}

TEST(ZipArchives, ZipEntryNameIsSafe)
{
    const struct {
        const char* name;
        bool expected;
    } cases[] = {
        {"a.txt", true},   {"a/b/c.csv", true}, {"a/", true},           {"..a/b..", true},
        {"./a", true},     {"", false},         {"..", false},          {"../a", false},
        {"a/..", false},   {"a/../b", false},   {"/etc/passwd", false}, {"a\\b", false},
        {"C:evil", false}, {"c:/evil", false},  {"~/evil", false},      {"~", false},
        {"a/~/b", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZipEntryNameIsSafe(c.name), c.expected) << '"' << c.name << '"';
    // The explicit length puts a NUL byte inside the name, and such a name is refused.
    EXPECT_FALSE(ZipEntryNameIsSafe(std::string("..\0/x", 5)));
}

TEST(ZipArchives, UnzipStopsAnEntryAtTheSizeItDeclares)
{
    // Both headers say 1,000 bytes; the data holds 200,000. The copy stops at
    // the declared size instead of writing the whole entry first.
    TempFolder temp;
    const std::string archive = temp.Path("understated.zip");
    MakeArchive(archive, {{"big.txt", std::string(200000, 'x')}});
    std::string bytes = TempFolder::Read(archive);
    const auto setSize = [&bytes](size_t at) {
        const unsigned char declared[4] = {0xE8, 0x03, 0, 0};  // 1,000, little-endian
        bytes.replace(at, 4, reinterpret_cast<const char*>(declared), 4);
    };
    // The file must begin with a local header signature, so offset 22 is that header's
    // uncompressed size field.
    ASSERT_EQ(bytes.compare(0, 4, "PK\x03\x04"), 0);
    setSize(22);
    const size_t central = bytes.find("PK\x01\x02");
    ASSERT_NE(central, std::string::npos);
    // Offset 24 in a central directory record is its uncompressed size. Only the uncompressed
    // sizes change; the compressed sizes still say 200,000.
    setSize(central + 24);
    std::ofstream(archive, std::ios::binary | std::ios::trunc) << bytes;

    try {
        UnzipZipArchiveToDirectory(archive.c_str(), temp.Path("target").c_str());
        ADD_FAILURE() << "unpacked";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("\"big.txt\" unpacks to more than the 1000 bytes it declares"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_FALSE(TempFolder::Exists(temp.Path("target/big.txt")));
}

namespace {

// Sets the size each entry declares, in its local header and in the central
// directory, entry by entry in archive order; the data stays as it was.
void DeclareSizes(const std::string& archive, const std::vector<uint32_t>& sizes)
{
    std::string bytes = TempFolder::Read(archive);
    const auto set = [&bytes](size_t at, uint32_t size) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    };
    size_t local = 0, central = 0;
    for (uint32_t size : sizes) {
        local = bytes.find("PK\x03\x04", local);
        central = bytes.find("PK\x01\x02", central);
        ASSERT_NE(local, std::string::npos);
        ASSERT_NE(central, std::string::npos);
        set(local + 22, size);
        set(central + 24, size);
        ++local;
        ++central;
    }
    std::ofstream(archive, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace

// Each unpacking limit holds exactly at the limit and refuses one past it:
// a name of 255 bytes, a whole path of 4,095 bytes (PATH_MAX with its
// terminating zero), an entry declaring 2 GiB less one byte, entries
// declaring 4 GiB together. Past a size limit the refusal names it; at the
// limit what stops the unpacking, if anything, is the data being shorter
// than declared, never the limit.
TEST(ZipArchives, UnpackingLimitsAcceptTheLimitAndRefuseOnePast)
{
    TempFolder temp;
    const std::string target = temp.Path("target");
    Poco::File(target).createDirectories();
    // A relative name of `length` bytes in components of at most 255.
    const auto nameOf = [](size_t length) {
        std::string name;
        // Each 255-byte component plus its slash uses 256 bytes. For example, nameOf(600) gives
        // two such components and then 88 bytes of 'f', 600 in all.
        while (length > 256) {
            name += std::string(255, 'p') + "/";
            length -= 256;
        }
        return name + std::string(length, 'f');
    };
    // Subtracting the absolute target and its separating slash makes target + "/" + name exactly
    // 4,095 bytes.
    const size_t wholePath = 4095 - (Poco::Path(target).makeAbsolute().toString().size() + 1);
    const struct {
        const char* label;
        std::vector<std::string> names;
        std::vector<uint32_t> declared;  // none: the true sizes
        const char* refusal;             // nullptr when the limit lets it through
    } cases[] = {
        {"a name of 255 bytes", {"sub/" + std::string(255, 'n')}, {}, nullptr},
        {"a name of 256 bytes", {"sub/" + std::string(256, 'n')}, {}, "has a name longer than the file system allows"},
        {"a path of 4,095 bytes", {nameOf(wholePath)}, {}, nullptr},
        {"a path of 4,096 bytes", {nameOf(wholePath + 1)}, {}, "has a name longer than the file system allows"},
        {"2 GiB less a byte declared", {"a.txt"}, {0x7FFFFFFFu}, nullptr},
        {"2 GiB declared", {"a.txt"}, {0x80000000u}, "declares 2147483648 bytes, more than an import can unpack"},
        {"4 GiB declared together", {"a.txt", "b.txt", "c.txt"}, {0x7FFFFFFFu, 0x7FFFFFFFu, 2}, nullptr},
        {"4 GiB and a byte declared together",
         {"a.txt", "b.txt", "c.txt"},
         {0x7FFFFFFFu, 0x7FFFFFFFu, 3},
         "its entries declare more than the 4294967296 bytes an import can unpack"},
    };
    for (const auto& c : cases) {
        const std::string archive = temp.Path("limits.zip");
        std::vector<Entry> entries;
        for (const std::string& name : c.names)
            entries.push_back({name, "x"});
        MakeArchive(archive, entries);
        if (!c.declared.empty())
            DeclareSizes(archive, c.declared);
        std::string failure;
        try {
            // The EXPECT runs only when the unpack returns normally; a throw goes straight to the
            // catch.
            EXPECT_EQ(UnzipZipArchiveToDirectory(archive.c_str(), target.c_str()), "ok") << c.label;
        } catch (const std::runtime_error& e) {
            failure = e.what();
        }
        if (c.refusal) {
            EXPECT_NE(failure.find(c.refusal), std::string::npos) << c.label << ": " << failure;
        } else {
            EXPECT_EQ(failure.find("longer than the file system allows"), std::string::npos) << c.label << failure;
            EXPECT_EQ(failure.find("an import can unpack"), std::string::npos) << c.label << ": " << failure;
        }
        // Content is checked only when the true sizes were kept, because patched sizes no longer
        // match the single stored byte.
        if (!c.refusal && c.declared.empty()) {
            EXPECT_EQ(TempFolder::Read(target + "/" + c.names[0]), "x") << c.label;
        }
        // The target is removed and recreated so each case starts with an empty folder that
        // exists, even after a failed unpack has removed it.
        if (Poco::File(target).exists())
            Poco::File(target).remove(true);
        Poco::File(target).createDirectories();
    }
}
