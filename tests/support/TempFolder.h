// TempFolder.h
//
// A fresh folder under /tmp for one test, removed with everything in it when
// the test ends, and small helpers to write and read files inside it.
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
        char pattern[] = "/tmp/invora-test-XXXXXX";
        if (::mkdtemp(pattern) == nullptr)
            throw std::runtime_error("mkdtemp failed");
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
