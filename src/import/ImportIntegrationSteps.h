// ImportIntegrationSteps.h
//
// Steps of merging a staged import that the facility pass and the contact
// merge share. They run on the main connection with the staging database
// attached as "import", inside the integration's transaction.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "util/TextCompare.h"

class DatabaseRecord;

// Copies every row of import.<table> that keep() accepts (it may adjust the
// row first) into the user's table of the same name, stamped with the import
// stamp; the progress message defaults to "Integrating <table words> ...". One prepared SELECT
// read row by row and one cached INSERT; any step error is a failure.
std::string CopyStagedTable(const std::string& table, const std::string& importStamp,
                            const std::function<bool(DatabaseRecord&)>& keep, const std::string& progressMessage = "");

// Copies the rows of import.<table> that `condition` admits (SQL over the
// table's own column names; empty for every row) into the user's table of the
// same name by one INSERT ... SELECT, in staged order, stamped with the import
// stamp and with validation flags 0; the progress message as CopyStagedTable's.
std::string InsertStagedRows(const std::string& table, const std::string& importStamp, const std::string& condition,
                             const std::string& progressMessage = "");

// A set of identifiers as a temporary table of the main connection, for the
// condition of InsertStagedRows; dropped with the object.
class StagedIdFilter {
public:
    // `name` is our own table name, unique among the filters alive at once.
    explicit StagedIdFilter(std::string name);
    ~StagedIdFilter();
    StagedIdFilter(const StagedIdFilter&) = delete;
    StagedIdFilter& operator=(const StagedIdFilter&) = delete;

    std::string Fill(const RecordIdSet& ids);
    // The condition "column is one of the identifiers", compared as the
    // database compares ids, without regard to ASCII case.
    std::string Holds(const std::string& column) const;

private:
    std::string _name;
    bool _created = false;
};

// The indexes of the user's tables that hold no rows: dropped before the
// copies and created again after them, so that each is built once from all
// its rows. Both run inside the integration's transaction, which restores
// the indexes when it is rolled back.
class DeferredIndexes {
public:
    std::string DropOfEmptyTables();
    std::string Recreate();

private:
    std::vector<std::string> _createStatements;
};

// The recordId of every row of the table (our own name, optionally
// "import."-qualified) into ids; "ok" or the message.
std::string ReadRecordIdSet(const std::string& table, RecordIdSet& ids);

// The identifier sets and maps of one integration, which find an id as the
// database compares ids: a staged row that names its owner in another ASCII
// case belongs to it.
struct ImportIntegrationSets {
    RecordIdSet incomingFacilities;
    RecordIdMap facilityNewIds;  // re-identified under "generate"
    RecordIdSet incomingContacts;
};

// Compares matching contacts, copies contacts and their phones, then the
// contact links (mapped to re-identified facilities and contacts, without
// duplicates).
std::string MergeStagedContacts(ImportIntegrationSets& sets, const std::string& importStamp, int reportingYear);

// Shows a progress message of the import.
void ShowImportProgress(const std::string& message);

// The settings flag "databaseNeedsRevalidation": read, set in memory only,
// and set and stored (on the main connection, so inside an open transaction
// it is committed or rolled back with it); "ok" or the store's message.
bool DatabaseNeedsRevalidationFlag();
void SetDatabaseNeedsRevalidationFlag(bool value);
std::string SaveDatabaseNeedsRevalidationFlag(bool value);
