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

#include "import/ImportIdConflict.h"
#include "import/ImportProblemCategory.h"
#include "import/ImportRecordCounts.h"
#include "records/DatabaseSettingsRecord.h"
#include "search/ListedRecord.h"
#include "search/Search.h"
#include "util/CountyData.h"
#include "util/GenericTreeElement.h"

class ExportOptions;
class TextFileObject;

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

    // ---- listing and exports ----------------------------------------------
    // The module's current list ("facilities", "contacts", "chemicals"); any
    // other name is logged and gets a separate fallback list.
    std::vector<ListedRecord>& GetListedRecords(const std::string& module);
    // The KML map of the selected facilities (export/KmlExport.cpp); "ok" or
    // the first failure.
    std::string ExportKmlFile(ExportOptions& options);
    // One KML line indented by exportIndentLevel tabs; a failed write leaves
    // the stream's error flag set for the export to report.
    static void AddKmlLine(TextFileObject& file, const std::string& line);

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
