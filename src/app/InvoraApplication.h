// InvoraApplication.h
//
// The product's application object, the global gQVF: the state that outlives
// one AJAX operation (lists, searches, settings, configuration, reference
// data, import state), its start-up step and the operation entry. The frame
// sees it as a ProductApplication through gProductApplication.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <sqlite3.h>

#include "database/MenuFields.h"
#include "import/ImportIdConflict.h"
#include "import/ImportProblemCategory.h"
#include "import/ImportRecordCounts.h"
#include "records/DatabaseSettingsRecord.h"
#include "search/ListedRecord.h"
#include "search/Search.h"
#include "util/CountyData.h"
#include "util/GenericTreeElement.h"

// The frame's view of the product's application: only the shut-down hook.
class ProductApplication {
public:
    void ShutDown();
};

extern ProductApplication* gProductApplication;

class InvoraApplication : public ProductApplication {
public:
    InvoraApplication();
    ~InvoraApplication() = default;
    InvoraApplication(const InvoraApplication&) = delete;
    InvoraApplication& operator=(const InvoraApplication&) = delete;

    // Start-up of the application object with the data folder: the database
    // files, the settings and saved searches, the configuration and reference
    // files, the search functions. "ok" or the message that stops start-up.
    // Runs under the server's operation lock, so requests that arrive
    // meanwhile wait for it.
    std::string Init(const std::string& dataFolder);

    // Runs one AJAX operation named by segments[1] and appends its actions.
    void HandleAjaxRequest(const std::vector<std::string>& segments,
                           GenericTreeElement& request, GenericTreeElement& actions);

    // ---- settings ---------------------------------------------------------
    // The eight keys of the settings document with their defaults.
    void SetDefaultSettings();
    // Stores the settings record in its row of type "settings" (updated, or
    // inserted when missing); a failure is only logged.
    void SaveSettings();
    // "dataReportingYear" of the settings, 2024 when the key is missing.
    int GetDataReportingYear();
    // True for exactly "AK", "CT", "MA", "ME", "NH", "RI", "VT" and "GA".
    static bool IsNecState(const std::string& state);
    // Revalidates the whole database when "databaseNeedsRevalidation" is set,
    // then clears and stores the flag. "ok" (also when nothing was due) or
    // the revalidation's message; after a failure the flag stays set.
    std::string RevalidateDatabaseIfRequired();

    // ---- listed records and selection --------------------------------------
    // The found set of "facilities", "contacts" or "chemicals"; any other
    // name is logged and gives the spare (emptied) list.
    std::vector<ListedRecord>& GetListedRecords(const std::string& module);
    int GetTotalSelectedRecords(const std::string& module);
    void GetSelectedRecordIds(const std::string& module, std::set<std::string>& recordIds);
    // The one selected record's id; empty when none or several are selected.
    std::string GetSingleSelectedRecordId(const std::string& module);
    // Makes the record the only selected one of the found set, appending it
    // when it is missing and appendMissing is set.
    void MarkRecordSelected(const std::string& module, const std::string& recordId,
                            bool appendMissing);
    // The 1-based position of the record in the found set and its neighbours;
    // index -1 and total 0 when it is not there.
    void GetListedRecordsPrevNextRecords(const std::string& module, const std::string& recordId,
                                         int& index, int& total, std::string& previousId,
                                         std::string& nextId);
    // Makes the module's found set the records associated with the parent
    // record and the search that found them the active one.
    std::string SetFoundSet(const std::string& module, const std::string& parentModule,
                            const std::string& parentRecordId);
    void SetScreenZoomLevel(double zoomLevel);

    // ---- reply builders ----------------------------------------------------
    void GetSavedSearchesAsJson(GenericTreeElement& out);
    void GetMenuValueCountsAsJson(GenericTreeElement& out, const std::vector<MenuValueCounts>& counts);
    // {"facilities", "contacts", "chemicals"} from the cached row counts.
    std::string GetTotalRecordsAsJson(GenericTreeElement& out);

    // ---- record details and required child records -------------------------
    // "GetRecordDetails": appends "record-details", "get-record-details-failed"
    // or a show-error.
    void HanldeAjaxRequestGetRecordDetails(GenericTreeElement& request, GenericTreeElement& actions);
    // Adds the "Dun & Bradstreet" and "NAICS" identifiers and a "24-hour"
    // phone when the facility lacks them.
    std::string EnsureRequiredFacilityIdChildRecords(sqlite3* db, const std::string& facilityId);
    // Brings the state-field rows of the facility and of its chemicals in
    // line with the facility's state.
    std::string EnsureRequiredStateFieldRecords(sqlite3* db, const std::string& facilityId);

    // ---- configuration and reference files --------------------------------
    // Fetches (refresh) and reads the configuration, checks the resource
    // updates, reads the reference files, the county data and the map style.
    // "ok" or the county reader's message.
    std::string ReadResourceFiles(bool refresh);
    // The path a reference file is read from: the data folder's copy when a
    // verified update is there, else the bundle's.
    std::string GetReferenceFilePath(const std::string& name);
    static std::string GetSimplifiedCasPlusChemicalName(const std::string& cas, const std::string& name);
    void ReadUrls();
    void ReadUrlsHelper(const std::string& fileName, std::vector<std::pair<std::string, std::string>>& out);
    void ReadNaicsCodes();
    std::string DownloadOrReadMapStyles();

    // The ASCII letters and digits of the text, lower-cased, in order.
    static std::string GetSimplifiedStringForImportAutoCorrect(const std::string& text);

    std::vector<ListedRecord> _listedFacilities;
    std::vector<ListedRecord> _listedContacts;
    std::vector<ListedRecord> _listedChemicals;
    std::vector<ListedRecord> _listedFallback;
    std::vector<std::vector<std::string>> _potentialAssociatedRecords;
    DatabaseSettingsRecord _settingsRecord;
    std::vector<Search> _savedSearches;
    Search _activeSearch;
    GenericTreeElement _configJson;
    std::vector<std::pair<std::string, std::string>> _urls;
    std::vector<std::pair<std::string, std::string>> _helpUrls;
    std::set<std::string> _naicsCodeSet;
    std::vector<std::pair<std::string, std::string>> _naicsCodes;
    CountyInfo _countyInfo;
    std::map<std::string, bool> _listOfListsChemicals;
    std::set<std::string> _listOfListsFlaggedCasNumbers;
    int exportIndentLevel = 0;
    std::vector<ImportProblemCategory> _importProblemCategories;
    std::map<std::string, std::vector<ImportIdConflict>> _matchingRecordIds;
    std::map<std::string, std::vector<ImportIdConflict>> _unrelatedChildRecordIdMatches;
    ImportRecordCounts _importRecordCounts;
    std::set<std::string> _importUniqueIds;
    std::map<std::string, std::string> _importUpdatedIdToFileId;
    std::map<std::string, std::string> _importFileIdToRegeneratedId;
    // Reference files of the data folder whose digest matched the
    // configuration's "resources" at this start.
    std::set<std::string> _verifiedResourceFiles;

private:
    std::string InitDatabaseFiles(const std::string& dataFolder);
    std::string InitSettings();
};

extern InvoraApplication gQVF;
