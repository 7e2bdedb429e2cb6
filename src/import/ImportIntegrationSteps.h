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

class DatabaseRecord;

// Copies every row of import.<table> that keep() accepts (it may adjust the
// row first) into the user's table of the same name, stamped with the import
// stamp; the progress message defaults to "Integrating <table words> ...". One prepared SELECT
// read row by row and one cached INSERT; any step error is a failure.
std::string CopyStagedTable(const std::string& table, const std::string& importStamp,
                            const std::function<bool(DatabaseRecord&)>& keep, const std::string& progressMessage = "");

// The identifier sets and maps of one integration.
struct ImportIntegrationSets {
    std::set<std::string> incomingFacilities;
    std::map<std::string, std::string> facilityNewIds;  // re-identified under "generate"
    std::set<std::string> incomingContacts;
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
