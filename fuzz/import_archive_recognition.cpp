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
#include "util/TextHelpers.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string scratch = ScratchFolder("import_archive_recognition");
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
        Check(StringStartsWith(description, "XML file inside of a ZIP file") ||
                  StringStartsWith(description, "Set of CSV files inside a ZIP file") ||
                  StringStartsWith(description, "Set of MER files inside a ZIP file"),
              "an importable archive says what it holds");
    } else {
        Check(kind == "zip", "a refused archive keeps its own kind");
        Check(StringStartsWith(description, "The ") || StringStartsWith(description, "One or more"), "a refusal says why");
    }
    for (Poco::DirectoryIterator it(scratch), end; it != end; ++it)
        Check(it.name() == "chosen.zip", "nothing unpacked");
    return 0;
}
