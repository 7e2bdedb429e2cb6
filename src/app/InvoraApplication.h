// InvoraApplication.h
//
// The product's application object, the global gQVF: the state that outlives
// one AJAX operation (lists, searches, settings, configuration, reference
// data, import state), its start-up step and the operation entry. The frame
// sees it as a ProductApplication through gProductApplication.
#pragma once

#include <array>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <sqlite3.h>

#include "database/MenuFields.h"
#include "import/ImportIdConflict.h"
#include "import/ImportProblemCategory.h"
#include "records/ImportProblemType.h"
#include "import/ImportRecordCounts.h"
#include "import/ImportStagingResult.h"
#include "records/DatabaseSettingsRecord.h"
#include "records/ListedRecord.h"
#include "search/Search.h"
#include "util/CountyData.h"
#include "util/GenericTreeElement.h"
#include "util/IdentifierTable.h"
#include "util/TextCompare.h"

class EpcraChemical;
class EpcraContact;
class EpcraFacility;
class EpcraMailingAddress;
class EpcraStateFieldsChemicals;
class EpcraStateFieldsFacilities;
class ExportOptions;
class ExportOutcome;
class TextFileObject;
class DatabaseTransactionObject;
class ModuleRecords;
class DatabaseValidationProblemCounts;
namespace Poco {
class Path;
}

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
    void HandleAjaxRequest(const std::vector<std::string>& segments, GenericTreeElement& request,
                           GenericTreeElement& actions);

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

    // ---- export files and submission ----------------------------------------
    // Writes the selected records of one module as the XML submission archive,
    // the CSV archive or the PDF report at options.filePath. "ok" also when
    // the user canceled (nothing is written then); otherwise the message of
    // the first failure. outcome lists the file once it is in place and
    // counts the attachment files missing and the confidential locations.
    std::string ExportFile(const std::string& opName, const ExportOptions& options, ExportOutcome& outcome);
    // One ExportFile per value of options.groupByField among the selected
    // records, each file named after its value and listed in outcome once it
    // is in place, in the values' order; a cancel or a failure ends the run.
    std::string ExportFilesGroupedByValue(const std::string& opName, const ExportOptions& options,
                                          ExportOutcome& outcome);
    // Revalidates the database and counts the selected facilities by status.
    std::string GetSubmitValidationStatus(const std::string& selection, int& numValid, int& numWarnings,
                                          int& numInvalid, std::string& firstFacilityRecordIdWithValidationIssues,
                                          bool diagnosticMode);
    // ---- map export --------------------------------------------------------
    // The KML map of the selected facilities (export/KmlExport.cpp); "ok" (also
    // when the user canceled: outcome lists the file only once in place) or
    // the first failure.
    std::string ExportKmlFile(const ExportOptions& options, ExportOutcome& outcome);
    // One KML line indented by exportIndentLevel tabs; a failed write leaves
    // the stream's error flag set for the export to report.
    static void AddKmlLine(TextFileObject& file, const std::string& line);

    // The ASCII letters and digits of the text, lower-cased, in order.
    static std::string GetSimplifiedStringForImportAutoCorrect(const std::string& text);

    // ---- import: problems, record identifiers, staged attachments, staging pass ----
    // Rebuilds the 28 empty problem categories, zeroes the counts and empties
    // both conflict maps.
    void ResetImportProblemsAndCounts();
    // Files a copy of the problem under its category (0 to 27; any other
    // value is ignored): the first 100 are kept, later ones only counted.
    void AddImportProblem(ImportProblemType type, ImportProblem& problem);
    // Writes a problem of the type to the server's log (printed) and, when
    // open, to the import log (logged, one paragraph): the first 100 of each
    // type, then once a line saying the rest are only counted, then nothing,
    // so no file makes the logs grow faster than its problem list.
    void LogImportProblem(ImportProblemType type, const std::string& printed, const std::string& logged,
                          TextFileObject* importLog);
    // Empties the identifier containers of one file (or XML dataset).
    void ClearImportUniqueIdSets();
    // Registers a record's own identifier: "ok", or the problem text with its
    // category in type (13 duplicate, 12 unusable as a folder name, 11
    // non-standard). A repeated contact-link identifier is replaced by a new one.
    std::string AddImportUniqueId(const char* prefix, std::string& id, ImportProblemType& type);
    // Moves an identifier (own or reference) of an earlier year to the data
    // reporting year, the same way for a record and every reference to it.
    void UpdateDataReportingYearInImportRecordId(std::string& id);
    void UpdateDataReportingYearInImportRecordIdInternal(std::string& id);
    // The data reporting year: read once per staging run (see
    // ImportReportingYearScope), else from the settings.
    int ImportReportingYear();
    // Checks the file's report year against the last three years; the
    // trimmed year goes to yearOut when it is a number.
    std::string SetImportReportYear(std::string year, std::string& yearOut, ImportProblemType& type);
    // Copies one attachment file of the import into tmp/attachments/<facility>;
    // problems go to categories 26 and 27 and the log, never stopping the import.
    void CopyImportAttachment(const std::string& importFolder, const std::string& fileName,
                              const std::string& originalFacilityRecordId, const std::string& facilityRecordId,
                              const std::string& facilityName, const Poco::Path& copyFolder, int line, int column,
                              TextFileObject* log);
    // Stages one import file in tmp/import.db3. "ok" or a message for the
    // user; noErrors tells whether the staged records may be integrated.
    std::string ProcessImportFile(const std::string& path, TextFileObject& log, bool& noErrors, int* fileReportYear,
                                  DatabaseValidationProblemCounts& counts);
    // The outcome of the last staging pass, for the integration to check.
    const ImportStagingResult& LastImportStagingResult() const { return _lastImportStagingResult; }
    void SetLastImportStagingResult(const ImportStagingResult& result) { _lastImportStagingResult = result; }
    ImportStagingResult _lastImportStagingResult;
    // ---- import: identifier conflicts, integration, history (src/import) ----
    // Reads recordId (and parentRecordId for child modules) of one module of
    // the user's database (null db: the main connection) into existingIds.
    std::string ReadImportExistingRecordIds(sqlite3* db, const std::string& module,
                                            std::map<std::string, RecordIdMap>& existingIds);
    // Compares one module of the staging database with the existing ids:
    // lists matching facilities, re-identifies unrelated child rows (bound
    // UPDATEs in one transaction), logging each change to log when open.
    std::string CompareImportRecordIds(sqlite3* db, const std::string& module,
                                       std::map<std::string, RecordIdMap>& existingIds,
                                       std::map<std::string, RecordIdMap>& changedIds,
                                       TextFileObject& log);
    // Names and display dates of both sides of each listed conflict; always "ok".
    std::string FillImportRecordIdConflictDetails(sqlite3* db,
                                                  std::map<std::string, std::vector<ImportIdConflict>>& conflicts,
                                                  std::map<std::string, RecordIdMap>* changedIds);
    // New link ids for staged links whose id belongs to a link of a facility
    // that is not being imported.
    std::string FixImportContactLinkIdConflicts(sqlite3* db);
    // Merges the staging database (tmp/import.db3) into the user's database
    // in one transaction; choice "generate" (exactly) gives matching
    // facilities new identifiers, anything else replaces them. numFacilities
    // is the number of staged facilities. Refuses a staging pass that did
    // not succeed or whose stamp differs.
    std::string IntegrateImportRecords(const std::string& choice, const std::string& importDateTimeStamp,
                                       int& numFacilities);
    std::string IntegrateImportRecordsAttached(const std::string& choice, const std::string& importDateTimeStamp,
                                               int& numFacilities);
    // Copies the regular files of tmp/attachments/<folderName> into the
    // holding folder of facilityRecordId; they are placed in the attachment
    // store only after the integration has been committed.
    std::string CopyImportAttachmentsFolder(const std::string& folderName, const std::string& facilityRecordId);
    // Revalidates the whole database after an import and clears
    // "databaseNeedsRevalidation", which a failure leaves set.
    std::string RevalidateDatabaseAfterImport();
    // Whether the last integration committed its records (also when placing
    // its attachment files afterwards failed).
    bool _importIntegrationCommitted = false;
    // ---- import: CSV and MER file-set reader (src/import/ImportCsv*) --------
    // Reads the file set of kind fileType ("csv" or "mer") in importFolder into
    // the staging database of the open transaction: facilities, facility ids,
    // attachments, chemicals, storage locations, mixture components, contacts,
    // contact links, phones. Problems are filed as import problems and written
    // to the log when it is open; *fileReportYear becomes the year the
    // facilities agree on (-1 when they differ). "ok" (also when cancelled) or
    // the text of the problem that stopped a file.
    std::string ProcessImportFileCsv(const std::string& importFolder, const std::string& fileType, TextFileObject& log,
                                     DatabaseTransactionObject& transaction, const Poco::Path& attachmentsFolder,
                                     int* fileReportYear);

    // ---- import: XML data-standard reader (src/import/ImportSax*) ----------
    // Reads the XML file into the staging database on the transaction's
    // connection, keeping only its best (latest) dataset; the file's problems
    // go to the import problem categories. "ok" whenever the file could be
    // opened, also after a failed or cancelled parse; otherwise the open
    // failure's message. *fileReportYear gets the best year when it lies from
    // 2001 to 2099. attachmentCopyFolder is handed on to CopyImportAttachment.
    std::string ProcessImportFileWithSax(const std::string& xmlPath, TextFileObject& log,
                                         DatabaseTransactionObject& transaction, const Poco::Path& attachmentCopyFolder,
                                         int* fileReportYear);
    // ---- import: file recognition and required facility identifiers ------
    // Examines each chosen path (CheckImportFile) and appends its description,
    // kind and importable flag; a path whose file set an earlier path already
    // stands for is removed from paths. "ok", or the first failing status.
    static std::string CheckImportFiles(std::vector<std::string>& paths, std::vector<std::string>& descriptions,
                                        std::vector<std::string>& kinds, std::vector<bool>& importable);
    // Always "ok": every finding is in the three out-values. kind is "???" for
    // a missing path, else the lower-cased extension, or for an importable
    // file the reader's kind ("xml", "csv", "mer"). The members of a loose
    // CSV/MER file set go into memberPaths (absolute, lower-cased). Static:
    // recognition reads no application state.
    static std::string CheckImportFile(const std::string& path, std::string& description, std::string& kind,
                                       bool& importable, std::set<std::string>& memberPaths);
    // True for a CSV or MER file named like a file of the other data
    // manager's file set, which this program does not read.
    static bool IsAQuentaImportFile(const std::string& path);
    // Gives every facility of the staging database its "Dun & Bradstreet" and
    // "NAICS" identifier records and a "24-hour" phone when it lacks them, in
    // the caller's transaction when one is open. "ok" or the logged message.
    std::string EnsureImportRequiredFacilityIdChildRecords(sqlite3* stagingDb);

    // ---- auto-correction of typed and imported values (src/import) --------
    // None of these fails: a value that cannot be corrected comes back as it
    // was (or empty where stated). Tables and caches are function-local
    // statics built on first use, by the one running operation.

    // Removes control bytes (except TAB, LF, CR); with full also flattens the
    // text to one tidy line: line breaks become ", ", runs of blanks one space.
    static void CleanImportString(std::string& value, bool full);
    // The value, the pick-list item it simplifies to, or (with clear) empty.
    // simplifiedMenuItems is the caller's own cache for that list.
    static std::string ImportAutoCorrectStringFromStandardMenuItems(const std::string& fieldName,
                                                                    const std::string& value,
                                                                    const std::vector<std::string>& menuItems,
                                                                    std::vector<std::string>& simplifiedMenuItems,
                                                                    bool clear);
    // A typed value corrected by field and type; message is set only when a
    // problem is found and the caller stores the returned value.
    static std::string AutoCorrectInputValue(const std::string& module, const std::string& fieldName,
                                             const std::string& state, DatabaseRecord::FieldType fieldType,
                                             const std::string& value, std::string& message);
    static std::string ImportAutoCorrectCasNumber(const std::string& text, bool* valid = nullptr);
    static std::string ImportAutoCorrectHIFacilityId(const std::string& text);
    static std::string ImportAutoCorrectState(const std::string& text);
    std::string ImportAutoCorrectCounty(const std::string& state, const std::string& county) const;
    static std::string ImportAutoCorrectYesNoValue(const std::string& text);
    static void ImportAutoCorrectMailingAddress(EpcraMailingAddress& address, bool facilityAddress,
                                                bool clearLoneCountry);
    // Code-table correctors of the import readers.
    static std::string ImportAutoCorrectAmountCode(const std::string& code);
    static std::string ImportAutoCorrectPhoneType(const std::string& type);
    static std::string ImportAutoCorrectAmountUnits(const std::string& units);
    static std::string ImportAutoCorrectStorageType(const std::string& type);
    static std::string ImportAutoCorrectPressure(const std::string& pressure);
    static std::string ImportAutoCorrectTemperature(const std::string& temperature);
    static std::string ImportAutoCorrectWeightOrVolume(const std::string& text);
    static std::string ImportAutoCorrectFacilityIdType(const std::string& type);
    static std::string ImportAutoCorrectContactType(const std::string& type);
    static void ImportAutoCorrectContact(EpcraContact& contact);
    // State-field correction; messages receives the label of every field
    // that was emptied because its value could not be read.
    void ImportAutoCorrectStateFieldsFacilities(EpcraStateFieldsFacilities& stateFields, int reportingYear,
                                                EpcraFacility& facility, std::vector<std::string>& messages);
    void ImportAutoCorrectStateFieldsChemicals(EpcraStateFieldsChemicals& stateFields, int reportingYear,
                                               EpcraChemical& chemical, std::vector<std::string>& messages);
    static std::string ImportAutoCorrectCOFacilityType(const std::string& text);
    // Rewrites a bare "1" to "5" in text as "LEPC n" before matching.
    static std::string ImportAutoCorrectRILepc(std::string& text);
    static std::string ImportAutoCorrectOHFeeClassification(const std::string& text);
    // A NAICS 2017 code retired by NAICS 2022 and its description, in place.
    static void ImportAutoCorrectNaicsCode(std::string& code, std::string& description);
    // ---- listing state (InvoraApplicationListing.cpp) ----------------------
    // (record id, checked) pairs of one list page, in page order.
    using SelectionChecks = std::vector<std::pair<std::string, bool>>;
    // The largest page size stored: a page's identifiers are bound one per
    // SQL parameter.
    static constexpr long long kMaxPageSize = 10000;

    // The found set of "facilities", "contacts" or "chemicals" in list order,
    // to read or change in place; any other name logs and gives an empty
    // spare list. Nothing else caches positions, so changing it in place needs
    // no further step.
    std::vector<ListedRecord>& GetListedRecords(const std::string& module);
    void GetSelectedRecordIds(const std::string& module, std::set<std::string>& ids);
    void GetSelectedRecordIds(const std::string& module, std::vector<std::string>& ids);
    int GetTotalSelectedRecords(const std::string& module);
    // The one selected record's id; empty when none or several are selected.
    std::string GetSingleSelectedRecordId(const std::string& module);
    // The empty name clears all three lists.
    void ClearSelectedRecords(const std::string& module);
    // Exactly the listed records in ids become selected (and leave ids); with
    // appendMissing the ids left are appended, selected, in set order.
    void MarkRecordsSelected(const std::string& module, std::set<std::string>& ids, bool appendMissing);
    void MarkRecordSelected(const std::string& module, const std::string& recordId, bool appendMissing);
    // Applies a list page's check boxes with "Select All", "Select One" or any
    // other action; null checks only collect. The selected ids of the page
    // are appended to selectedOnPage in list order.
    void MarkRecordsSelected(const std::string& module, const SelectionChecks* checks, const std::string& action,
                             int page, std::vector<std::string>& selectedOnPage);
    // 1-based index and total of the record's first place in the list, -1 and
    // 0 when absent; neighbours are written only when they exist.
    void GetListedRecordsPrevNextRecords(const std::string& module, const std::string& recordId, int& index, int& total,
                                         std::string& previousId, std::string& nextId);
    // The empty module name stands for the active search's module in these four.
    int GetModulePageSize(const std::string& module);
    // Stores the size when it changed; a size below 1 or above kMaxPageSize
    // is refused (logged, false) and the stored one kept.
    bool SetModulePageSize(const std::string& module, long long size);
    void GetModuleHeadingSortField(const std::string& module, GenericTreeElement& out);
    void ToggleModuleHeadingSortField(const std::string& module, const std::string& clickedField);
    void SetScreenZoomLevel(double level);
    // Lists the module's records tied to the parent record and makes that
    // search the active one; "ok" or "Search failed in SetFoundSet(): " + why.
    std::string SetFoundSet(const std::string& module, const std::string& parentModule,
                            const std::string& parentRecordId);

    // ---- adding, deleting and linking records (src/editing) ---------------
    // The entry of the record-changing operations ("AddRecord",
    // "SaveRecordEdits", "DeleteSubRecords", "DeleteRecords", "LinkAssociatedRecords",
    // "AddAttachmentFile", "DeleteAttachmentFile", "CopyChemical"); an
    // unknown name appends nothing.
    void HandleAjaxRequestAddRemoveRecords(const std::string& requestName, GenericTreeElement& request,
                                           GenericTreeElement& actions);
    void HandleAjaxRequestSaveRecordEdits(GenericTreeElement& request, GenericTreeElement& actions);
    void HandleAjaxRequestAddRecord(GenericTreeElement& request, GenericTreeElement& actions);
    void HandleAjaxRequestDeleteSubRecords(GenericTreeElement& request, GenericTreeElement& actions);
    void HandleAjaxRequestDeleteRecords(GenericTreeElement& request, GenericTreeElement& actions);
    void HandleAjaxRequestLinkAssociatedRecords(GenericTreeElement& request, GenericTreeElement& actions);
    void HandleAjaxRequestAddAttachmentFile(GenericTreeElement& request, GenericTreeElement& actions);
    void HandleAjaxRequestDeleteAttachmentFile(GenericTreeElement& request, GenericTreeElement& actions);
    void HandleAjaxRequestCopyChemical(GenericTreeElement& request, GenericTreeElement& actions);
    // Child rows added from the record page; each appends its own action.
    void AddIDToFacility(const std::string& facilityRecordId, int subRecordIndex, GenericTreeElement& actions);
    void AddPhoneToContact(const std::string& contactRecordId, GenericTreeElement& actions);
    void AddStorageLocation(const std::string& chemicalRecordId, GenericTreeElement& actions);
    void AddMixtureComponent(const std::string& chemicalRecordId, GenericTreeElement& actions);
    std::string RevalidateForAddedChemicalChildRecord(const std::string& chemicalRecordId,
                                                      GenericTreeElement& validationProblems,
                                                      GenericTreeElement& miniListRecordIdOrder);
    // "duplicate-facility": n copies, selected afterwards; at most
    // kMaxDuplicates, more is refused.
    static constexpr long long kMaxDuplicates = 999;
    void DuplicateFacilities(const std::string& facilityRecordId, long long numDuplicates, GenericTreeElement& actions);
    // Copies the facility with its child rows in one transaction of its own;
    // suffix is the "(Duplicate #suffix)" number, empty for a single copy.
    std::string DuplicateFacility(const std::string& facilityRecordId, std::string& newRecordId,
                                  const std::string& suffix);
    // Deletes one child record shown in the view of a record (archive attached
    // and one transaction here; the Attached form inside the caller's).
    std::string DeleteSubRecords(const std::string& contextModule, const std::string& contextRecordId,
                                 const std::string& module, const std::string& selectedRecordId,
                                 ModuleRecords& deletedRecords);
    std::string DeleteSubRecordsAttached(const std::string& contextModule, const std::string& contextRecordId,
                                         const std::string& module, const std::string& selectedRecordId,
                                         ModuleRecords* deletedRecords);
    // The cascade: facilities, contacts or chemicals with every child row, the
    // contacts the deletion leaves without links, archived in "deleted"
    // (which must be attached). Runs in the caller's transaction when one is
    // open; the attachment folders of deleted facilities then move only when
    // the caller calls MovePendingAttachmentFolders() after its commit.
    std::string DeleteRecordsAndChildRecordsAttached(const std::string& module, std::set<std::string> recordIds,
                                                     const std::string& orphanChoice, bool deleteContactLinks,
                                                     bool skipLinkedFacilities,
                                                     std::set<std::string>& associatedFacilityIds,
                                                     std::set<std::string>& associatedContactIds,
                                                     const std::string& deletedDateTime, ModuleRecords* deletedRecords);
    // Attaches the archive, runs the cascade on one record ("recordId") or the
    // listed records, refreshes the records it touched and commits.
    std::string DeleteRecordsAndChildRecords(const std::string& module, const std::string& mode,
                                             const std::string& recordId, const std::string& orphanChoice,
                                             const std::string& deletedDateTime, ModuleRecords& deletedRecords);
    // Commits a deletion's transaction: the outermost commit then moves the
    // folders its deletions left pending, a failed one forgets them. A
    // deletion that rolls back before committing leaves them to the next
    // outermost deletion, which forgets them when it begins.
    std::string CommitDeletion(DatabaseTransactionObject& transaction);
    // Moves the attachment folders of facilities whose deletion has been
    // committed into "attachments_deleted"; DiscardPendingAttachmentFolderMoves
    // forgets them after a rollback.
    void MovePendingAttachmentFolders();
    void DiscardPendingAttachmentFolderMoves() { _pendingAttachmentFolderMoves.clear(); }
    // Copies the chemical's chosen groups ("CHEMICAL_INFORMATION", ...) to a
    // stored facility in one transaction; newChemicalId is set once made.
    std::string CopyChemical(const std::string& sourceChemicalId, const std::string& destinationFacilityId,
                             const std::vector<std::string>& flags, std::string& newChemicalId);
    // Links every picked record with every record on the user's side.
    std::string LinkAssociatedRecords(const std::string& listingModule, const std::string& activeModule,
                                      const std::string& selectedRecordId, const std::string& mode,
                                      const std::vector<std::string>& associatedRecordIds, std::string& message);
    // Facility ids whose rows were deleted in the open transaction.
    std::vector<std::string> _pendingAttachmentFolderMoves;

    // Set when the deferred whole-database revalidation failed in this run:
    // list pages then do not retry it until a change asks for revalidation again.
    bool _deferredRevalidationFailed = false;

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
    int& exportIndentLevel = gExportIndentLevel;
    std::vector<ImportProblemCategory> _importProblemCategories;
    std::array<int, kImportProblemLogOnly + 1> _importProblemsLogged{};  // by type, for LogImportProblem
    std::map<std::string, std::vector<ImportIdConflict>> _matchingRecordIds;
    std::map<std::string, std::vector<ImportIdConflict>> _unrelatedChildRecordIdMatches;
    ImportRecordCounts _importRecordCounts;
    RecordIdTableSet _importUniqueIds;
    RecordIdTableMap _importUpdatedIdToFileId;
    RecordIdLookupMap<std::string> _importFileIdToRegeneratedId;
    int _importRunReportingYear = 0;  // 0 outside a staging run
    // Reference files of the data folder whose digest matched the
    // configuration's "resources" at this start.
    std::set<std::string> _verifiedResourceFiles;

private:
    std::string ListingSettingsModule(const std::string& module) const;
    std::string InitDatabaseFiles(const std::string& dataFolder);
    std::string InitSettings();
};

extern InvoraApplication gQVF;

// Holds the data reporting year for ImportReportingYear() while one import
// file is read, so that its identifiers do not each read the settings.
class ImportReportingYearScope {
public:
    ImportReportingYearScope();
    ~ImportReportingYearScope();
    ImportReportingYearScope(const ImportReportingYearScope&) = delete;
    ImportReportingYearScope& operator=(const ImportReportingYearScope&) = delete;
};
