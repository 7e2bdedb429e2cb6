// Schema.h
//
// The CREATE TABLE statement of a record class, from its field list; the
// whole schema is DatabaseManager::CreateTables.
#pragma once

#include <string>

class DatabaseRecord;

// "CREATE TABLE T ( importDateTime, name TEXT COLLATE NOCASE, n NUM, ... )"
std::string CreateTableStatement(const DatabaseRecord& prototype);
