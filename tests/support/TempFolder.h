// TempFolder.h
//
// A fresh folder under TMPDIR (or /tmp) for one test, removed with everything
// in it when the test ends, and small helpers to write and read files inside
// it.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include <Poco/File.h>

class TempFolder {
public:
    TempFolder()
    {
        // Under TMPDIR when a run sets one, so that a run's folders stay together.
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/invora-test-XXXXXX";
        if (::mkdtemp(&pattern[0]) == nullptr)
            throw std::runtime_error("mkdtemp failed in " + pattern);
        path = pattern;
    }
    ~TempFolder()
    {
        try {
            Poco::File(path).remove(true);
        } catch (...) {
        }
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string Path(const std::string& name) const { return path + "/" + name; }

    std::string Write(const std::string& name, const std::string& bytes) const
    {
        const std::string file = Path(name);
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

    static std::string Read(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    static bool Exists(const std::string& file) { return Poco::File(file).exists(); }

    std::string path;
};
