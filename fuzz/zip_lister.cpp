// zip_lister.cpp
//
// Fuzz target for archive listing and unpacking. Listing any bytes gives "ok"
// or the not-valid message and a well-formed tree; unpacking them either
// fails or writes only inside the target folder, never beside it.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <unistd.h>
#include <vector>

#include <Poco/DirectoryIterator.h>
#include <Poco/File.h>

#include "util/ZipArchives.h"
#include "FuzzSupport.h"

namespace {

void CheckTree(const ZipTreeElement& node, int depth)
{
    Check(depth < 100000, "tree depth bounded");
    for (size_t i = 0; i < node.children.size(); ++i) {
        const ZipTreeElement& child = node.children[i];
        Check(child.isDirectory || child.children.empty(), "files have no children");
        for (size_t j = 0; j < i; ++j)
            Check(!(child.isDirectory && node.children[j].isDirectory && node.children[j].name == child.name),
                  "one node per folder");
        CheckTree(child, depth + 1);
    }
}

std::vector<std::string> EntriesOf(const std::string& folder)
{
    std::vector<std::string> names;
    for (Poco::DirectoryIterator it(folder), end; it != end; ++it)
        names.push_back(it.name());
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZipTreeElement root;
    const std::string status = GetZipArchiveTreeFromBuffer(data, size, root);
    Check(status == "ok" || status == "The ZIP file is not valid.", "listing status");
    Check(root.name == "root" && root.isDirectory, "root node");
    CheckTree(root, 0);
    ZipEntryNameIsSafe(std::string(reinterpret_cast<const char*>(data), size));

    // Unpack into scratch/target; scratch must hold only the archive and target afterwards.
    const std::string scratch = ScratchFolder("zip_lister");
    Poco::File(scratch).createDirectories();
    const std::string archive = scratch + "/archive.zip";
    const std::string target = scratch + "/target";
    {
        FILE* out = std::fopen(archive.c_str(), "wb");
        if (out == nullptr)
            return 0;
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    try {
        UnzipZipArchiveToDirectory(archive.c_str(), target.c_str());
    } catch (const std::exception&) {
    }
    for (const std::string& name : EntriesOf(scratch))
        Check(name == "archive.zip" || name == "target", "nothing written beside the target folder");
    if (Poco::File(target).exists())
        Poco::File(target).remove(true);
    return 0;
}
