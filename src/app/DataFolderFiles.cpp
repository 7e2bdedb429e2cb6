// DataFolderFiles.cpp
//
// Whole-file reads and replace-by-rename writes of data-folder files.
#include "app/DataFolderFiles.h"

#include "util/NumberText.h"

#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/Path.h>

#include <cstdio>
#include <fstream>
#include <iterator>

bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    // Binary mode keeps the bytes exactly as stored, line endings included.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

std::string ReplaceFileContents(const std::string& path, const std::string& bytes)
{
    // The temporary file sits next to the target, as "config.json.<8 hex digits>.part", and the
    // random part keeps two writers from sharing one name.
    const std::string temporary = path + "." + GenerateRandomHexString(8) + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return "ReplaceFileContents() could not open " + temporary;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing before the check makes a failed final flush count as a write error.
        out.close();
        if (!out) {
            std::remove(temporary.c_str());
            return "ReplaceFileContents() could not write " + temporary;
        }
    }
    // Only the rename touches the target; after any earlier failure it keeps its old contents.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return "ReplaceFileContents() could not rename " + temporary + " to " + path;
    }
    return "ok";
}

std::string DataFolderFilePath(const std::string& dataFolder, const std::string& name)
{
    // forDirectory reads dataFolder as a folder with or without a trailing slash, so "/data" and
    // "/data/" with "x.json" both give "/data/x.json".
    return Poco::Path(Poco::Path::forDirectory(dataFolder), name).toString();
}
