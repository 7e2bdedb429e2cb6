// ReferenceFiles.cpp
//
// The line formats of the shipped reference files. Every file is read line
// by line through ChunkedFile, so any line end works and a byte-order mark is
// skipped.
#include "app/ReferenceFiles.h"

#include "util/ChunkedFile.h"
#include "util/Log.h"
#include "util/ReferenceKeys.h"
#include "util/TextHelpers.h"

#include <Poco/Exception.h>
#include <Poco/File.h>

#include <functional>

namespace {

bool FileExists(const std::string& path)
{
    try {
        return !path.empty() && Poco::File(path).exists() && Poco::File(path).isFile();
    } catch (const Poco::Exception&) {
        return false;
    }
}

// Calls onLine for every line of the file, in order; false when it does not exist.
bool ForEachLine(const std::string& path, const std::function<void(const std::string&)>& onLine)
{
    if (!FileExists(path))
        return false;
    ChunkedFile file(path.c_str(), 4096);
    if (!file.IsOpen())
        return false;
    while (true) {
        std::string line = file.ReadLine();
        if (line.empty() && file.IsEof())
            break;
        onLine(line);
    }
    return true;
}

}  // namespace

bool IsUpdatableReferenceFileName(const std::string& name)
{
    return name == "list_of_lists.txt" || name == "naics.txt" || name == "urls.txt" || name == "helpUrls.txt";
}

void ReadListOfListsFile(const std::string& path, std::map<std::string, bool>& chemicals,
                         std::set<std::string>& flagged)
{
    ForEachLine(path, [&](const std::string& line) {
        std::vector<std::string> fields;
        StringSplit(line, fields, "\t");
        if (fields.size() != 3 || fields[0] == "cas")
            return;
        // The one listed chemical without a CAS number is kept under its name.
        if (fields[0].empty() && !StringStartsWith(fields[2], kOrganorhodiumComplex))
            return;
        const bool ehs = fields[1] == "T";
        chemicals[GetSimplifiedCasPlusChemicalName(fields[0], fields[2])] = ehs;
        if (ehs && !StringIsEmptyOrWhitespace(fields[0]))
            flagged.insert(GetSimplifiedStringForImportAutoCorrect(fields[0]));
    });
}

void ReadUrlsFile(const std::string& path, StringPairs& out)
{
    std::string identifier;
    ForEachLine(path, [&](const std::string& rawLine) {
        const std::string line = CopyAndTrimString(rawLine);
        if (line.empty() || StringStartsWith(line, "//"))
            return;
        if (StringStartsWith(line, "URL_ID_") || StringStartsWith(line, "HELP_URL_ID_")) {
            identifier = line;
            return;
        }
        if (identifier.empty()) {
            PrintError("no URL ID was given for url " + line);
            return;
        }
        out.emplace_back(identifier, line);
        identifier.clear();
    });
}

void ReadNaicsFile(const std::string& path, std::set<std::string>& codes, StringPairs& out)
{
    ForEachLine(path, [&](const std::string& line) {
        // A blank or cut-off line holds no code and title.
        if (line.size() < 7)
            return;
        const std::string code = line.substr(0, 6);
        codes.insert(code);
        out.emplace_back(code, line.substr(7));
    });
}
