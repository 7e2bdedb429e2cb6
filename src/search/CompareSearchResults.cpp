// CompareSearchResults.cpp
//
// A developer's check of the found sets against the identifiers listed in
// reference MER exports: for each listing module, the identifiers found on
// one side only are written to a report beside the exports. The folder is
// the user setting "compareSearchResultsFolder"; unset (the default), the
// check does nothing.
#include "search/Search.h"

#include <Poco/File.h>
#include <Poco/Path.h>

#include "search/ListingState.h"
#include "util/ApplicationState.h"
#include "util/ChunkedFile.h"
#include "util/Log.h"
#include "util/TextHelpers.h"

namespace {

std::string ReferenceFolder()
{
    const GenericTreeElement& settings = GetApplicationState().Settings();
    if (!settings.HasObjectProperty("userSettings"))
        return "";
    const GenericTreeElement& user = settings.O("userSettings");
    if (user.GetType() != GENERIC_TREE_OBJECT || !user.HasObjectProperty("compareSearchResultsFolder"))
        return "";
    return user.O("compareSearchResultsFolder").GetAsString(false);
}

// The n-th value enclosed in double quotes (1-based); a doubled quote not
// followed by a comma or the line end stands for a quote inside the value
// and reads as a space. Empty when the line has fewer values.
std::string QuotedField(const std::string& line, int n)
{
    int index = 0;
    size_t i = 0;
    while (i < line.size()) {
        const size_t open = line.find('"', i);
        if (open == std::string::npos)
            return "";
        ++index;
        std::string value;
        for (i = open + 1; i < line.size(); ++i) {
            if (line[i] != '"') {
                value += line[i];
                continue;
            }
            const bool doubled = i + 1 < line.size() && line[i + 1] == '"';
            const bool endsValue = i + 2 >= line.size() || line[i + 2] == ',';
            if (doubled && !endsValue) {
                value += ' ';
                ++i;
                continue;
            }
            break;
        }
        ++i;
        if (index == n)
            return value;
    }
    return "";
}

int IdentifierColumn(const std::string& module)
{
    if (module == "Facilities")
        return 5;
    if (module == "Contacts")
        return 11;
    if (module == "Chemicals")
        return 4;
    return 1;
}

}  // namespace

void CompareSearchResults()
{
    for (const char* module : {"Facilities", "Contacts", "Chemicals"})
        CompareSearchResults(module);
}

void CompareSearchResults(const std::string& module)
{
    const std::string folder = ReferenceFolder();
    if (folder.empty())
        return;
    const std::string fileName =
        "Tier2" + std::string(module == "Chemicals" ? "ChemicalsInInventory" : module) + ".mer";
    const Poco::Path exportPath(Poco::Path::forDirectory(folder), fileName);
    try {
        if (!Poco::File(exportPath).exists())
            return;
    } catch (const std::exception&) {
        return;
    }

    std::set<std::string> inFile;
    ChunkedFile file(exportPath.toString().c_str(), 4096);
    const int column = IdentifierColumn(module);
    for (int lineNumber = 1;; ++lineNumber) {
        const std::string line = file.ReadLine();
        if (line.empty() && file.IsEof())
            break;
        if (line.find('"') == std::string::npos)
            continue;
        std::string id = QuotedField(line, column);
        if (id.size() < 4 || id.size() > 24) {
            PrintError("line number: " + std::to_string(lineNumber) + ", bad id: " + id);
            continue;
        }
        ReplaceInString(&id, "FAVR2018", "FAVR2017");
        ReplaceInString(&id, "CTVR2018", "CTVR2017");
        ReplaceInString(&id, "CVVR2018", "CVVR2017");
        if (!inFile.insert(id).second)
            PrintError("line number: " + std::to_string(lineNumber) + ", duplicate id: " + id);
    }

    std::set<std::string> listed;
    for (const ListedRecord& record : GetListingState().GetListedRecords(CopyStringToLower(module)))
        listed.insert(record.recordId);

    std::string report = "Identifiers only in " + fileName + ":\n";
    for (const std::string& id : inFile)
        if (!listed.count(id))
            report += id + "\n";
    report += "\nIdentifiers only in the current list:\n";
    for (const std::string& id : listed)
        if (!inFile.count(id))
            report += id + "\n";

    const Poco::Path reportPath(Poco::Path::forDirectory(folder),
                                "compare_search_results_" + CopyStringToLower(module) + ".txt");
    TextFileObject out(reportPath, "w");
    const std::string status = out.file ? out.WriteEntireFile(report) : "could not create the report";
    if (status != "ok")
        PrintError("CompareSearchResults() could not write " + reportPath.toString() + ": " + status);
}
