// ZipArchives.cpp
//
// Archive listing from the central directory (libzip), unpacking and packing
// with POCO Zip. Before anything is written, an unpack checks every entry of
// the central directory, and again every local header as POCO meets it, so an
// entry can never land outside the target folder ("zip slip").
#include "util/ZipArchives.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unordered_map>

#include <zip.h>

#include <Poco/Delegate.h>
#include <Poco/File.h>
#include <Poco/Path.h>
#include <Poco/Zip/Compress.h>
#include <Poco/Zip/Decompress.h>
#include <Poco/Zip/ZipLocalFileHeader.h>
#include <Poco/Zip/ZipStream.h>

#include "util/AtomicOutputFile.h"
#include "util/TextHelpers.h"

namespace {

const char* const kNotValid = "The ZIP file is not valid.";
constexpr zip_uint32_t kDosDirectoryAttribute = 0x10;

// Owner of a libzip archive opened for reading; closing discards, never writes.
class ZipReaderObject {
public:
    explicit ZipReaderObject(zip_t* archive) : archive(archive) {}
    ~ZipReaderObject()
    {
        if (archive != nullptr)
            zip_discard(archive);
    }
    ZipReaderObject(const ZipReaderObject&) = delete;
    ZipReaderObject& operator=(const ZipReaderObject&) = delete;
    zip_t* archive;
};

zip_t* OpenArchiveFromBuffer(const void* data, size_t length)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(data, length, 0, &error);
    zip_t* archive = source != nullptr ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (archive == nullptr && source != nullptr)
        zip_source_free(source);  // on success the archive owns the source
    zip_error_fini(&error);
    return archive;
}

// A folder entry: a name ending in "/" or the DOS folder attribute, whatever
// system wrote the archive.
bool IsFolderEntry(zip_t* archive, zip_uint64_t index, const std::string& name)
{
    if (!name.empty() && name.back() == '/')
        return true;
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    return zip_file_get_external_attributes(archive, index, 0, &system, &attributes) == 0 &&
        (attributes & kDosDirectoryAttribute) != 0;
}

bool IsSymbolicLinkEntry(zip_t* archive, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
        return false;
    return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// The tree under construction: folders are found by name through a map, so
// a folder of many thousand files is listed in linear time. An entry name can
// hold about 32,000 folder levels, so nothing here recurses over the levels:
// a recursion that deep overflows a worker thread's stack.
struct TreeBuilder {
    ZipTreeElement node;
    std::vector<std::unique_ptr<TreeBuilder>> children;
    std::unordered_map<std::string, TreeBuilder*> folders;

    TreeBuilder() = default;
    TreeBuilder(const TreeBuilder&) = delete;
    TreeBuilder& operator=(const TreeBuilder&) = delete;
    // Takes the levels apart one at a time: each builder is emptied of its
    // children before it is destroyed, so no destructor recurses.
    ~TreeBuilder()
    {
        std::vector<std::unique_ptr<TreeBuilder>> pending = std::move(children);
        while (!pending.empty()) {
            std::unique_ptr<TreeBuilder> last = std::move(pending.back());
            pending.pop_back();
            for (auto& child : last->children)
                pending.push_back(std::move(child));
            last->children.clear();
        }
    }

    TreeBuilder& Folder(const std::string& name)
    {
        auto found = folders.find(name);
        if (found != folders.end())
            return *found->second;
        children.push_back(std::make_unique<TreeBuilder>());
        children.back()->node.name = name;
        children.back()->node.isDirectory = true;
        folders[name] = children.back().get();
        return *children.back();
    }

    void AddFile(const std::string& entryName)
    {
        std::vector<std::string> parts;
        StringSplit(entryName, parts, "/");
        TreeBuilder* current = this;
        for (size_t i = 0; i + 1 < parts.size(); ++i)
            current = &current->Folder(parts[i]);
        current->children.push_back(std::make_unique<TreeBuilder>());
        current->children.back()->node.name = parts.back();
    }

    // Moves the tree into out, level by level with a list of nodes still to
    // fill. A node's children are sized before any of them is filled, so the
    // pointers into them stay valid.
    void MoveInto(ZipTreeElement& out)
    {
        std::vector<std::pair<TreeBuilder*, ZipTreeElement*>> pending{{this, &out}};
        while (!pending.empty()) {
            auto [from, to] = pending.back();
            pending.pop_back();
            to->name = std::move(from->node.name);
            to->isDirectory = from->node.isDirectory;
            to->children.resize(from->children.size());
            for (size_t i = 0; i < from->children.size(); ++i)
                pending.emplace_back(from->children[i].get(), &to->children[i]);
        }
    }
};

std::string ListArchive(zip_t* archive, ZipTreeElement& root)
{
    root.name = "root";
    root.isDirectory = true;
    root.children.clear();
    if (archive == nullptr)
        return kNotValid;
    TreeBuilder tree;
    tree.node.name = root.name;
    tree.node.isDirectory = true;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* rawName = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (rawName == nullptr)
            return kNotValid;
        const std::string name(rawName);
        if (IsFolderEntry(archive, static_cast<zip_uint64_t>(i), name) || name.find("__MACOSX") != std::string::npos)
            continue;
        tree.AddFile(name);
    }
    tree.MoveInto(root);
    return "ok";
}

// The most an entry may declare it unpacks to. Import files are far smaller;
// an entry declaring 2 GiB or more would fill the disk before the unpacking
// could find out whether the declaration was true.
constexpr zip_uint64_t kLargestUnpackedEntry = (zip_uint64_t(1) << 31) - 1;
// The most all entries together may declare: 4 GiB. The largest real import,
// a submission of 10,000 facilities, unpacks to about 510 MB.
constexpr zip_uint64_t kLargestUnpackedArchive = zip_uint64_t(1) << 32;
// The most folder levels an entry name may have; real archives have two or
// three (a folder, the attachments folder, a file).
constexpr size_t kDeepestEntryName = 32;
// How much of an entry name a message quotes.
constexpr size_t kQuotedNameLength = 120;

// The entry name as a message quotes it: a name can be tens of kilobytes.
std::string Quoted(const std::string& name)
{
    if (name.size() <= kQuotedNameLength)
        return "\"" + name + "\"";
    return "\"" + name.substr(0, kQuotedNameLength) + "...\" (" + std::to_string(name.size()) + " characters)";
}

// "ok", or why the name cannot be unpacked below a folder whose path is
// folderLength characters long: it could leave the folder, has more levels
// than kDeepestEntryName, or is longer than the file system takes (NAME_MAX
// per component, PATH_MAX for the whole path).
std::string CheckEntryName(const std::string& name, size_t folderLength)
{
    if (!ZipEntryNameIsSafe(name))
        return "the entry " + Quoted(name) + " would be written outside the folder";
    size_t levels = 0;
    for (size_t start = 0; start < name.size(); ++levels) {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        if (end - start > NAME_MAX)
            return "the entry " + Quoted(name) + " has a name longer than the file system allows";
        start = end + 1;
    }
    if (levels > kDeepestEntryName)
        return "the entry " + Quoted(name) + " has " + std::to_string(levels) + " folder levels, more than the " +
            std::to_string(kDeepestEntryName) + " an import can unpack";
    if (folderLength + 1 + name.size() >= PATH_MAX)
        return "the entry " + Quoted(name) + " has a name longer than the file system allows";
    return "ok";
}

// "ok", or what makes the archive unsafe to unpack below a folder whose path
// is folderLength characters long: an entry whose name could leave the
// folder or that the file system cannot take (CheckEntryName), a symbolic
// link, an entry declaring a size beyond kLargestUnpackedEntry, or entries
// declaring more than kLargestUnpackedArchive together. Fills the size each
// entry declares, by name.
std::string CheckCentralDirectory(const char* archivePath, size_t folderLength,
                                  std::unordered_map<std::string, zip_uint64_t>& declaredSizes)
{
    int error = 0;
    ZipReaderObject reader(zip_open(archivePath, ZIP_RDONLY, &error));
    if (reader.archive == nullptr)
        return "the archive is not valid";
    const zip_int64_t count = zip_get_num_entries(reader.archive, 0);
    zip_uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* rawName = zip_get_name(reader.archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (rawName == nullptr)
            return "the archive is not valid";
        const std::string nameCheck = CheckEntryName(rawName, folderLength);
        if (nameCheck != "ok")
            return nameCheck;
        if (IsSymbolicLinkEntry(reader.archive, static_cast<zip_uint64_t>(i)))
            return "the entry " + Quoted(rawName) + " is a symbolic link";
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(reader.archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0 ||
            (stat.valid & ZIP_STAT_SIZE) == 0)
            return "the archive is not valid";
        if (stat.size > kLargestUnpackedEntry)
            return "the entry " + Quoted(rawName) + " declares " + std::to_string(stat.size) +
                " bytes, more than an import can unpack";
        total += stat.size;
        if (total > kLargestUnpackedArchive)
            return "its entries declare more than the " + std::to_string(kLargestUnpackedArchive) +
                " bytes an import can unpack";
        declaredSizes[rawName] = stat.size;
    }
    return "ok";
}

// Creates the folders of relative below folder one level at a time (no
// recursion over the levels); throws std::runtime_error on failure.
void CreateFoldersBelow(const std::string& folder, const std::string& relative)
{
    std::string path = folder;
    for (size_t start = 0; start < relative.size();) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos)
            end = relative.size();
        if (end > start) {
            path += "/" + relative.substr(start, end - start);
            if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
                throw std::runtime_error("the folder " + Quoted(relative) + " could not be created");
        }
        start = end + 1;
    }
}

// POCO's extraction with every local header checked before its entry is
// written, and every per-entry error collected as a failure of the unpack.
// A file is written by our own copy, which stops at the size the archive's
// directory declares for it: an entry whose data inflates beyond that would
// otherwise be written whole before POCO compares the sizes.
class CheckedDecompress : public Poco::Zip::Decompress {
public:
    using ErrorInfo = std::pair<const Poco::Zip::ZipLocalFileHeader, const std::string>;

    CheckedDecompress(std::istream& in, const Poco::Path& folder,
                      const std::unordered_map<std::string, zip_uint64_t>& declaredSizes)
        : Decompress(in, folder, false, false), _folder(folder), _declaredSizes(declaredSizes)
    {
        _folder.makeAbsolute();
        _folderText = _folder.toString();
        if (!_folderText.empty() && _folderText.back() == '/')
            _folderText.pop_back();
        EError += Poco::delegate(this, &CheckedDecompress::OnError);
    }
    ~CheckedDecompress() { EError -= Poco::delegate(this, &CheckedDecompress::OnError); }

    bool handleZipEntry(std::istream& zipStream, const Poco::Zip::ZipLocalFileHeader& header) override
    {
        const std::string& name = header.getFileName();
        const std::string nameCheck = CheckEntryName(name, _folderText.size());
        if (nameCheck != "ok")
            throw std::runtime_error(nameCheck);
        if (header.isDirectory()) {
            CreateFoldersBelow(_folderText, name);
            return true;
        }
        const auto declared = _declaredSizes.find(name);
        if (declared == _declaredSizes.end())
            throw std::runtime_error("the entry " + Quoted(name) + " is not in the archive's directory");
        const size_t slash = name.rfind('/');
        if (slash != std::string::npos)
            CreateFoldersBelow(_folderText, name.substr(0, slash));
        Poco::Path target(_folder, Poco::Path(name).makeFile());
        Poco::Zip::ZipInputStream data(zipStream, header, false);
        std::string failure = CopyAtMost(data, target.toString(), declared->second);
        if (failure.empty() && !data.crcValid())
            failure = "is damaged: its data does not match its checksum";
        if (!failure.empty()) {
            std::remove(target.toString().c_str());
            throw std::runtime_error("the entry " + Quoted(name) + " " + failure);
        }
        return true;
    }

    std::vector<std::string> errors;

private:
    // "" when the whole entry was written, else why not.
    static std::string CopyAtMost(std::istream& data, const std::string& path, zip_uint64_t declared)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!out)
            return "could not be created";
        char buffer[65536];
        zip_uint64_t written = 0;
        while (data) {
            data.read(buffer, sizeof buffer);
            const std::streamsize count = data.gcount();
            if (count <= 0)
                break;
            written += static_cast<zip_uint64_t>(count);
            if (written > declared)
                return "unpacks to more than the " + std::to_string(declared) + " bytes it declares";
            if (!out.write(buffer, count))
                return "could not be written";
        }
        if (data.bad())
            return "is damaged: its data could not be read or does not match its checksum";
        out.close();
        if (!out)
            return "could not be written";
        if (written != declared)
            return "unpacks to " + std::to_string(written) + " bytes, not the " + std::to_string(declared) +
                " it declares";
        return "";
    }

    void OnError(const void*, ErrorInfo& info) { errors.push_back(info.first.getFileName() + ": " + info.second); }

    Poco::Path _folder;
    std::string _folderText;  // the folder's absolute path without a trailing "/"
    const std::unordered_map<std::string, zip_uint64_t>& _declaredSizes;
};

}  // namespace

ZipTreeElement::~ZipTreeElement()
{
    // Children are taken out before each node is destroyed, so destroying a
    // listing as deep as its longest entry name never recurses.
    std::vector<ZipTreeElement> pending = std::move(children);
    while (!pending.empty()) {
        std::vector<ZipTreeElement> grandchildren = std::move(pending.back().children);
        pending.pop_back();
        for (ZipTreeElement& child : grandchildren)
            pending.push_back(std::move(child));
    }
}

std::string GetZipArchiveTree(const char* archivePath, ZipTreeElement& root)
{
    int error = 0;
    ZipReaderObject reader(zip_open(archivePath, ZIP_RDONLY, &error));
    return ListArchive(reader.archive, root);
}

std::string GetZipArchiveTreeFromBuffer(const void* data, size_t length, ZipTreeElement& root)
{
    ZipReaderObject reader(OpenArchiveFromBuffer(data, length));
    return ListArchive(reader.archive, root);
}

bool ZipEntryNameIsSafe(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos || name.find('\0') != std::string::npos)
        return false;
    const bool driveLetter = name.size() >= 2 && name[1] == ':' &&
        ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
    // POCO reads a leading "~" component as the home folder.
    if (driveLetter || name == "~" || StringStartsWith(name, "~/"))
        return false;
    std::vector<std::string> parts;
    StringSplit(name, parts, "/");
    for (const std::string& part : parts)
        if (part == "..")
            return false;
    return true;
}

std::string UnzipZipArchiveToDirectory(const char* archivePath, const char* folder)
{
    std::ifstream in(archivePath, std::ios::binary);
    if (!in)
        throw std::runtime_error(std::string("the archive is not valid: ") + archivePath);
    const std::string failure = std::string("unable to unzip the archive: ") + archivePath;

    Poco::Path target(folder);
    target.makeDirectory();
    target.makeAbsolute();
    // Whatever fails, nothing unpacked stays behind.
    const auto removeFolder = [&target]() {
        try {
            Poco::File(target).remove(true);
        } catch (const Poco::Exception&) {
        }
    };
    std::unordered_map<std::string, zip_uint64_t> declaredSizes;
    // The folder's text ends with its separator, which the name check counts
    // on its own: counted twice, a path the file system takes was refused.
    const size_t folderLength = target.toString().size() - 1;
    const std::string check = CheckCentralDirectory(archivePath, folderLength, declaredSizes);
    if (check != "ok") {
        removeFolder();
        throw std::runtime_error(failure + ": " + check);
    }

    CheckedDecompress decompress(in, target, declaredSizes);
    std::string problem;
    try {
        decompress.decompressAllFiles();
    } catch (const Poco::Exception& e) {
        problem = e.displayText();
    } catch (const std::exception& e) {
        problem = e.what();
    }
    if (problem.empty() && !decompress.errors.empty())
        problem = decompress.errors.front();
    if (!problem.empty()) {
        removeFolder();
        throw std::runtime_error(failure + ": " + problem);
    }
    return "ok";
}

std::string ZipDirectoryToZipArchive(const char* folder, const char* archivePath)
{
    std::printf("ZipDirectoryToMinizArchive()\n    directoryPath = %s,\n    archivePath = %s\n", folder, archivePath);
    const std::string where = std::string("ZipDirectoryToZipArchive() ") + folder + " to " + archivePath + ": ";

    struct stat info;
    if (::stat(folder, &info) != 0 || !S_ISDIR(info.st_mode))
        return where + "the folder does not exist";
    // Packed in memory and written whole, so that a failure leaves whatever
    // stood at archivePath as it was.
    std::ostringstream out(std::ios::binary);
    Poco::Path source(folder);
    source.makeDirectory();
    try {
        Poco::Zip::Compress compress(out, true, false);
        compress.addRecursive(source, Poco::Zip::ZipCommon::CL_MAXIMUM, true);
        compress.close();
    } catch (const Poco::Exception& e) {
        return where + e.displayText();
    } catch (const std::exception& e) {
        return where + e.what();
    }
    const std::string written = WriteWholeFile(archivePath, out.str());
    if (written != "ok")
        return where + written;
    return "ok";
}
