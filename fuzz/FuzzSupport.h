// FuzzSupport.h
//
// What the fuzz targets share: a property check that stops the run with a
// message when it fails, and a scratch folder of the process that is removed
// when the process exits.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include <Poco/File.h>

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
