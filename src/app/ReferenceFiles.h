// ReferenceFiles.h
//
// Readers of the reference files shipped beside the user interface: the
// listed chemicals with their EHS flag ("list_of_lists.txt"), the external and
// help URLs ("urls.txt", "helpUrls.txt") and the NAICS codes ("naics.txt").
// A file that does not exist leaves its containers as they were.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

using StringPairs = std::vector<std::pair<std::string, std::string>>;

// The four reference files that a configuration may update in the data folder.
bool IsUpdatableReferenceFileName(const std::string& name);

// Adds the rows of a "list_of_lists.txt" (CAS TAB flag TAB name): each key is
// true when the flag is exactly "T", and the simplified CAS numbers of those
// rows go into flagged.
void ReadListOfListsFile(const std::string& path, std::map<std::string, bool>& chemicals,
                         std::set<std::string>& flagged);

// Appends the (identifier, URL) pairs of a URL file in file order.
void ReadUrlsFile(const std::string& path, StringPairs& out);

// Adds the codes and (code, title) pairs of a "naics.txt"; lines shorter
// than a code, a separator and one character of title are skipped.
void ReadNaicsFile(const std::string& path, std::set<std::string>& codes, StringPairs& out);
