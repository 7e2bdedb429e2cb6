// SearchSqlFunctions.h
//
// The scalar SQL functions that search conditions and sort orders call, each
// under the name it carries in SQL, and the found set that
// IsInExistingFoundSet tests while a subset, append or difference search steps.
#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>
#include <unordered_set>

namespace SearchSqlFunctions {

// The identifiers of the found set before the running search; views into
// the run's own copy of that list, empty between runs.
std::unordered_set<std::string_view>& RecordIdsInExistingFoundSet();

// Registers the fifteen functions on the connection; "ok" or the message.
std::string RegisterAll(sqlite3* db);

// The scores and tests, callable without SQL (tests and benchmarks).
double ScoreCasNumber(const char* cas, size_t length);
double ScoreBitField(int value);
double ScoreEhs(int value);
bool ContainsWordStartingWith(std::string_view text, std::string_view word);
bool CompareDates(const std::string& field, const std::string& op, const std::string& stored, const std::string& value);

void ScoreCasNumberForSort(sqlite3_context* context, int argc, sqlite3_value** argv);
void ScoreEhsForSort(sqlite3_context* context, int argc, sqlite3_value** argv);
void ScoreBitFieldForSort(sqlite3_context* context, int argc, sqlite3_value** argv);
void JoinMultipleFieldsForSearch(sqlite3_context* context, int argc, sqlite3_value** argv);
void RemoveDiacriticalMarks(sqlite3_context* context, int argc, sqlite3_value** argv);
void StringToLower(sqlite3_context* context, int argc, sqlite3_value** argv);
void ContainsWordStartingWith(sqlite3_context* context, int argc, sqlite3_value** argv);
void CompareCasNumbers(sqlite3_context* context, int argc, sqlite3_value** argv);
void CompareCasNumbersContains(sqlite3_context* context, int argc, sqlite3_value** argv);
void CompareDates(sqlite3_context* context, int argc, sqlite3_value** argv);
void GetAttachmentNotFoundBoolean(sqlite3_context* context, int argc, sqlite3_value** argv);
void CountContactsForModuleRecord(sqlite3_context* context, int argc, sqlite3_value** argv);
void CountModuleRecordsForContact(sqlite3_context* context, int argc, sqlite3_value** argv);
void ConvertChemicalUnitsForSearch(sqlite3_context* context, int argc, sqlite3_value** argv);
void IsInExistingFoundSet(sqlite3_context* context, int argc, sqlite3_value** argv);

}  // namespace SearchSqlFunctions
