// ImportAutoCorrectMatching.cpp
//
// Tolerant matching of typed and imported values against the pick lists, and
// the log that records each value the matching changed or could not place.
#include "import/ImportAutoCorrectMatching.h"

#include <Poco/File.h>
#include <Poco/Path.h>

#include "app/InvoraApplication.h"
#include "util/ApplicationServices.h"
#include "util/Log.h"
#include "util/TextCompare.h"

// The first call decides, and the answer holds for the run. After that, only whether the file is
// open is reported, so a flag file added later is not seen.
bool ImportAutoCorrectLog::IsOn()
{
    if (_didFlagFileCheck)
        return _file.file != nullptr;
    // Marked before any check, so a missing flag, a missing folder or a failed open is not retried
    // on later calls.
    _didFlagFileCheck = true;
    // Without a data folder (a tool or a test run) there is nowhere to look.
    if (_folder.empty())
        return false;
    try {
        Poco::Path flag(_folder, "log_import_auto_corrects_and_custom_values.txt");
        if (!Poco::File(flag).exists())
            return false;
        // The log file is created beside the flag file, opened with mode "w", and is opened at
        // most once per run.
        _file.Open(Poco::Path(_folder, "import_auto_corrects_and_custom_values.txt"), "w");
    } catch (const std::exception& e) {
        PrintError(std::string("ImportAutoCorrectLog::IsOn() ") + e.what());
        return false;
    }
    // An open that failed without throwing is reported here, only once, since later calls return
    // early.
    if (_file.file == nullptr)
        PrintError("ImportAutoCorrectLog::IsOn() unable to create the auto-correction log in " + _folder);
    return _file.file != nullptr;
}

// Each line names the field, the value as given and the menu item it became.
void ImportAutoCorrectLog::WriteCorrected(const std::string& fieldName, const std::string& value,
                                          const std::string& item)
{
    WriteLine("auto-corrected: " + fieldName + ", " + value + " --> " + item + "\n");
}

void ImportAutoCorrectLog::WriteCustomValue(const std::string& fieldName, const std::string& value)
{
    WriteLine("did not auto-correct custom value: " + fieldName + ", " + value + "\n");
}

// Does nothing while no file is open, so callers may write without checking IsOn. A short write
// counts as a failure.
void ImportAutoCorrectLog::WriteLine(const std::string& line)
{
    if (_file.file == nullptr)
        return;
    // Flushed line by line so that the log of a run that ends abruptly is
    // complete; a failed write ends logging for the run, reported once.
    if (std::fwrite(line.data(), 1, line.size(), _file.file) != line.size() || std::fflush(_file.file) != 0) {
        PrintError("ImportAutoCorrectLog::WriteLine() unable to write the auto-correction log; logging stops");
        _file.Close();
    }
}

// A function-local static, built on the first call with the data folder path of that moment; every
// later call gets the same log.
ImportAutoCorrectLog& ImportAutoCorrectLog::ForDataFolder()
{
    static ImportAutoCorrectLog log(GetApplicationServices().DataFolderPath());
    return log;
}

// The cache belongs to one list: once it holds anything it is kept as it is, so a cache passed
// with a different list would hold that other list's forms.
void FillSimplifiedMenuItems(const std::vector<std::string>& menuItems, std::vector<std::string>& simplifiedMenuItems)
{
    if (!simplifiedMenuItems.empty())
        return;
    simplifiedMenuItems.reserve(menuItems.size());
    for (const std::string& item : menuItems)
        simplifiedMenuItems.push_back(InvoraApplication::GetSimplifiedStringForImportAutoCorrect(item));
}

// Empty values and values already on the list come back untouched and unlogged. Only the rest are
// simplified and searched.
std::string MatchStandardMenuItem(const std::string& fieldName, const std::string& value,
                                  const std::vector<std::string>& menuItems,
                                  std::vector<std::string>& simplifiedMenuItems, bool clear, ImportAutoCorrectLog& log)
{
    if (value.empty() || VectorContainsStringFast(&menuItems, &value, true))
        return value;
    FillSimplifiedMenuItems(menuItems, simplifiedMenuItems);
    const bool logging = log.IsOn();
    const std::string simplified = InvoraApplication::GetSimplifiedStringForImportAutoCorrect(value);
    // Both bounds keep index i valid in each vector even if the cache and the list differ in
    // length.
    for (size_t i = 0; i < simplifiedMenuItems.size() && i < menuItems.size(); ++i) {
        // The first item in list order with the same simplified form wins, so items that simplify
        // alike resolve to the earlier one.
        if (simplifiedMenuItems[i] != simplified)
            continue;
        if (logging)
            log.WriteCorrected(fieldName, value, menuItems[i]);
        return menuItems[i];
    }
    if (logging)
        log.WriteCustomValue(fieldName, value);
    // clear decides what an unmatched value becomes: empty, or the value as given. Either way it
    // was logged as a custom value.
    return clear ? std::string() : value;
}

std::string InvoraApplication::ImportAutoCorrectStringFromStandardMenuItems(
    const std::string& fieldName, const std::string& value, const std::vector<std::string>& menuItems,
    std::vector<std::string>& simplifiedMenuItems, bool clear)
{
    return MatchStandardMenuItem(fieldName, value, menuItems, simplifiedMenuItems, clear,
                                 ImportAutoCorrectLog::ForDataFolder());
}

// A linear search, so when keys are duplicated the table's order decides which one is used.
const char* FindImportAutoCorrectAlias(const ImportAutoCorrectAlias* aliases, size_t count,
                                       const std::string& simplified)
{
    for (size_t i = 0; i < count; ++i)
        if (simplified == aliases[i].simplified)
            return aliases[i].result;
    return nullptr;
}

// An alias result is returned directly, without the menu search and without a log line.
std::string CorrectByAliasesThenMenuItems(const char* fieldName, const std::string& value,
                                          const ImportAutoCorrectAlias* aliases, size_t count,
                                          const std::vector<std::string>& menuItems,
                                          std::vector<std::string>& simplifiedMenuItems)
{
    const std::string simplified = InvoraApplication::GetSimplifiedStringForImportAutoCorrect(value);
    const char* alias = FindImportAutoCorrectAlias(aliases, count, simplified);
    if (alias)
        return alias;
    return InvoraApplication::ImportAutoCorrectStringFromStandardMenuItems(fieldName, value, menuItems,
                                                                           simplifiedMenuItems, false);
}
