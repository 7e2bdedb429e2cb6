// ImportAutoCorrectMatching.h
//
// Tolerant matching of a value against one pick list, and the optional log of
// what the matching changed: a value is taken as the item whose letters and
// digits it shares, ignoring case, blanks and punctuation.
#pragma once

#include <string>
#include <vector>

#include "util/ChunkedFile.h"

// The log of auto-corrections and custom values. It is on only when the flag
// file "log_import_auto_corrects_and_custom_values.txt" is in its folder the
// first time it is asked; it then (re)creates
// "import_auto_corrects_and_custom_values.txt" there and keeps it open.
class ImportAutoCorrectLog {
public:
    explicit ImportAutoCorrectLog(std::string folder) : _folder(std::move(folder)) {}
    ImportAutoCorrectLog(const ImportAutoCorrectLog&) = delete;
    ImportAutoCorrectLog& operator=(const ImportAutoCorrectLog&) = delete;

    // Looks for the flag file on the first call only.
    bool IsOn();
    void WriteCorrected(const std::string& fieldName, const std::string& value, const std::string& item);
    void WriteCustomValue(const std::string& fieldName, const std::string& value);

    // The log of the running server, in the data folder.
    static ImportAutoCorrectLog& ForDataFolder();

private:
    void WriteLine(const std::string& line);

    std::string _folder;
    bool _didFlagFileCheck = false;
    TextFileObject _file;
};

// Matching with a given log; ImportAutoCorrectStringFromStandardMenuItems
// passes the data folder's.
std::string MatchStandardMenuItem(const std::string& fieldName, const std::string& value,
                                  const std::vector<std::string>& menuItems,
                                  std::vector<std::string>& simplifiedMenuItems, bool clear, ImportAutoCorrectLog& log);

// One simplified form that a corrector accepts and the text it stands for.
struct ImportAutoCorrectAlias {
    const char* simplified;
    const char* result;
};

// The result of the first alias equal to the simplified value, or null.
const char* FindImportAutoCorrectAlias(const ImportAutoCorrectAlias* aliases, size_t count,
                                       const std::string& simplified);

// The pattern of the table correctors: the value's simplified form is looked
// up in the aliases, then the value is matched against the pick list without
// emptying (what matches neither stays as a custom value).
std::string CorrectByAliasesThenMenuItems(const char* fieldName, const std::string& value,
                                          const ImportAutoCorrectAlias* aliases, size_t count,
                                          const std::vector<std::string>& menuItems,
                                          std::vector<std::string>& simplifiedMenuItems);

template <size_t N>
std::string CorrectByAliasesThenMenuItems(const char* fieldName, const std::string& value,
                                          const ImportAutoCorrectAlias (&aliases)[N],
                                          const std::vector<std::string>& menuItems,
                                          std::vector<std::string>& simplifiedMenuItems)
{
    return CorrectByAliasesThenMenuItems(fieldName, value, aliases, N, menuItems, simplifiedMenuItems);
}

// Fills an empty cache with the simplified form of each item, in list order.
void FillSimplifiedMenuItems(const std::vector<std::string>& menuItems, std::vector<std::string>& simplifiedMenuItems);
