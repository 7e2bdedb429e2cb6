// FuzzSupport.h
//
// What the fuzz targets share: a property check that stops the run with a
// message when it fails, a scratch folder of the process that is removed
// when the process exits, and a check of well-formed UTF-8 that does not
// come from the code under test.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include <Poco/File.h>
#include <Poco/UTF8Encoding.h>

inline void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "property failed: %s\n", what);
        std::abort();
    }
}

// "/tmp/fuzz_<target>_<pid>", the same for every call of one process.
inline const std::string& ScratchFolder(const char* target)
{
    struct Owner {
        std::string path;
        ~Owner()
        {
            try {
                Poco::File(path).remove(true);
            } catch (...) {
            }
        }
    };
    static const Owner owner{std::string("/tmp/fuzz_") + target + "_" + std::to_string(::getpid())};
    return owner.path;
}

// Well-formed UTF-8 (plain ASCII included); counts its characters into
// *characters when it is.
inline bool IsUtf8(const std::string& text, size_t* characters)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    size_t count = 0;
    size_t i = 0;
    while (i < text.size()) {
        unsigned char b = bytes[i];
        int length = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        if (length == 0 || i + length > text.size() || (length > 1 && !Poco::UTF8Encoding::isLegal(bytes + i, length)))
            return false;
        i += length;
        ++count;
    }
    *characters = count;
    return true;
}
