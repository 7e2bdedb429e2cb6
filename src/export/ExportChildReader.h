// ExportChildReader.h
//
// Reads the child records of one batch of an export over one connection:
// phones, contact links (for the submission file), state fields, facility
// ids, attachments and chemicals of facilities, then their chemicals' state
// fields, storage locations and mixture components. The batch's owners are
// listed in a temporary table of the connection, and each child table is
// read by one query joined to that list, in the owners' order and by rowid
// within an owner (the order shows in the files). A child row belongs to
// every listed owner whose id equals its owner column without regard to
// ASCII case, as the column compares, and comes once to each. Batches are
// independent, so several readers, each on a connection of its own, can
// fill them at once.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "database/SqliteContainers.h"
#include "export/ExportBatch.h"
#include "export/ExportCsvTwins.h"

class ExportOptions;

class ExportChildReader {
public:
    // db: the connection read, used by one thread at a time.
    ExportChildReader(const ExportOptions& options, const std::string& module, sqlite3* db);
    // Drops the list of owners.
    ~ExportChildReader();
    ExportChildReader(const ExportChildReader&) = delete;
    ExportChildReader& operator=(const ExportChildReader&) = delete;

    // Creates the connection's list of owners, once. On a connection whose
    // statement is stepped across batches, before its first step: a table
    // created while a statement is between steps expires it, and SQLite
    // aborts an expired statement that opens a cursor again ("abort due to
    // ROLLBACK"), as a query with a correlated subquery does for each row.
    // Fill prepares by itself where nothing else is stepped. "ok" or the
    // message.
    std::string Prepare();
    // Reads the child records of the batch's records into them. A cancel
    // stops quietly; "ok" or the message that ends the export.
    std::string Fill(ExportBatch& batch);

private:
    std::string FillFacilities(ExportBatch& batch, const ExportOwners& facilities);
    std::string FillChemicals(ExportBatch& batch, const ExportOwners& chemicals);
    // Makes the listed owners those records, in that order; for a CSV file
    // set, also notes in the batch those that share their id with another
    // row of ownerTable (see ExportBatch::twinned).
    std::string ListOwners(const ExportOwners& owners, const char* ownerTable, ExportBatch& batch);
    std::string NoteTwinnedOwners(const ExportOwners& owners, const char* ownerTable, ExportBatch& batch);
    // Hands every row of the table whose owner column names a listed owner,
    // extracted into a Record, to onRecord with that owner: once for each
    // owner it names, in the owners' order, by rowid within an owner.
    template <class Record, class OnRecord>
    std::string ReadChildRows(const std::string& table, const std::string& what, const ExportOwners& owners,
                              OnRecord onRecord);

    const ExportOptions& _options;
    std::string _module;
    sqlite3* _db;  // its statements come from the connection's cache
    bool _ownersListed = false;
    ExportTwinTables _twinTables;  // a CSV file set's owner tables
};

// A child reader on a read-only connection of its own, for a filler thread.
struct ExportOwnChildReader {
    SqliteDatabaseContainer connection;
    std::unique_ptr<ExportChildReader> reader;  // destroyed before its connection
};

// Up to count child readers, each on a connection of its own to the file of
// db's main database; none where such a connection would not read what db
// reads (see OpenOwnReadConnection).
std::vector<std::unique_ptr<ExportOwnChildReader>>
OpenOwnChildReaders(const ExportOptions& options, const std::string& module, sqlite3* db, size_t count);
