// Schema.h
//
// The CREATE TABLE statement of a record class, from its field list; the
// whole schema is DatabaseManager::CreateTables.
#pragma once

#include <string>

class DatabaseRecord;

// "CREATE TABLE T ( importDateTime, name TEXT COLLATE NOCASE, n NUM, ... )"
std::string CreateTableStatement(const DatabaseRecord& prototype);

// Whether one of the display indexes of `table` starts with `column`, so that
// the column alone is read from that index (names compared without case).
bool DisplayIndexStartsWithColumn(const std::string& table, const std::string& column);
