// import_archive_recognition.cpp
//
// Fuzz target for the recognition of an import archive: any bytes saved as a
// .zip file give "ok", a verdict that names a reader's kind exactly when the
// archive is importable, a description, no member paths, and nothing
// unpacked or written beside the archive.

// Libraries: util import

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <unistd.h>

#include <Poco/DirectoryIterator.h>
#include <Poco/File.h>

#include "app/InvoraApplication.h"

namespace {

// The scratch folder of this process, removed when the process exits.
struct ScratchFolderOwner {
    std::string path = "/tmp/fuzz_import_archive_recognition_" + std::to_string(::getpid());
    ~ScratchFolderOwner()
    {
        try {
            Poco::File(path).remove(true);
        } catch (...) {
        }
    }
};

const std::string& ScratchFolder()
{
    static const ScratchFolderOwner owner;
    return owner.path;
}

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "property failed: %s\n", what);
        std::abort();
    }
}

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string scratch = ScratchFolder();
    Poco::File(scratch).createDirectories();
    const std::string archive = scratch + "/chosen.zip";
    {
        FILE* out = std::fopen(archive.c_str(), "wb");
        if (out == nullptr)
            return 0;
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }

    std::string description;
    std::string kind;
    bool importable = true;
    std::set<std::string> memberPaths;
    const std::string status = InvoraApplication::CheckImportFile(archive, description, kind, importable, memberPaths);
    Check(status == "ok", "status ok");
    Check(!description.empty(), "a description");
    Check(memberPaths.empty(), "an archive takes in no loose files");
    if (importable) {
        Check(kind == "xml" || kind == "csv" || kind == "mer", "an importable archive names a reader");
        Check(StartsWith(description, "XML file inside of a ZIP file") ||
                  StartsWith(description, "Set of CSV files inside a ZIP file") ||
                  StartsWith(description, "Set of MER files inside a ZIP file"),
              "an importable archive says what it holds");
    } else {
        Check(kind == "zip", "a refused archive keeps its own kind");
        Check(StartsWith(description, "The ") || StartsWith(description, "One or more"), "a refusal says why");
    }
    for (Poco::DirectoryIterator it(scratch), end; it != end; ++it)
        Check(it.name() == "chosen.zip", "nothing unpacked");
    return 0;
}
