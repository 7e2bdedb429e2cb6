// ImportRecognition.h
//
// What the recognition of one import path works with: the file-name groups of
// the CSV/MER file sets, the split of a file name, and the working state that
// the loose-file and the archive examinations fill for the final verdict.
#pragma once

#include <set>
#include <string>
#include <vector>

// One group per file of our own CSV/MER file set, each the base names that
// file may bear; a set is complete with one file of each group.
extern const std::vector<std::vector<std::string>> merCsvPrefixes;
// The base names of the file set of the other data manager, which this
// program does not read; only membership in any group matters.
extern const std::vector<std::vector<std::string>> merCsvPrefixesQuenta;

// Index of the group holding the base name (ASCII case ignored), -1 when none.
int FindImportFileGroup(const std::vector<std::vector<std::string>>& groups, const std::string& baseName);

// A file name split at its last point: ".DS_Store" has the base name "" and
// the extension "DS_Store"; a name without a point has the extension "".
struct ImportFileName {
    std::string baseName;
    std::string extension;
};
ImportFileName SplitImportFileName(const std::string& fileName);

// The findings of one examined path that decide its verdict.
struct ImportRecognitionState {
    // The extension the set or archive is about: "xml", "csv", "mer" or "".
    std::string firstKind;
    // Base names already met at an archive's listed level (lower case).
    std::set<std::string> baseNamesSeen;
    // Groups of merCsvPrefixes that have a file.
    std::set<int> groupsFound;
    // A "SitePlansTemp" folder came with the file.
    bool attachments = false;
    // Every file beside a loose CSV/MER file belongs to the other program.
    bool looseFolderIsQuenta = false;
};

// Examines an archive's listing (nothing is unpacked). "" when every entry
// passed, else the message that refuses the archive. On success the
// description names what the archive holds.
std::string ExamineImportArchive(const std::string& path, const std::string& extension,
                                 ImportRecognitionState& state, std::string& description);
