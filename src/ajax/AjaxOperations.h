// AjaxOperations.h
//
// The handlers that the operation dispatcher runs, one per operation name.
// A handler returns true when it finished normally (the dispatcher's tail
// then runs) and false when it ended early after reporting an error.
#pragma once

#include <string>

class GenericTreeElement;

using AjaxOperationHandler = bool (*)(const std::string& operation, GenericTreeElement& request,
                                      GenericTreeElement& actions);

// The handler of an operation name (exact, case-sensitive), or nullptr.
AjaxOperationHandler FindAjaxOperationHandler(const std::string& operation);

// Copies a JSON-object "returnObjectToClient" of the request into the first
// action, or sends it as "return-object-to-client" when there is none.
void ReturnObjectToClient(GenericTreeElement& request, GenericTreeElement& actions);

// "RevalidateDatabaseIfRequired": a deferred whole-database revalidation.
bool HandleRevalidateDatabaseIfRequired(const std::string& operation, GenericTreeElement& request,
                                        GenericTreeElement& actions);

// The list view's operations (SearchOperations.cpp).
bool HandleSearch(const std::string& operation, GenericTreeElement& request, GenericTreeElement& actions);
bool HandleGetListPage(const std::string& operation, GenericTreeElement& request, GenericTreeElement& actions);
bool HandleListRowsSelected(const std::string& operation, GenericTreeElement& request, GenericTreeElement& actions);
bool HandleSaveSearch(const std::string& operation, GenericTreeElement& request, GenericTreeElement& actions);
bool HandleDeleteSearch(const std::string& operation, GenericTreeElement& request, GenericTreeElement& actions);
bool HandleDebugCompareSearchResults(const std::string& operation, GenericTreeElement& request,
                                     GenericTreeElement& actions);
// Application and settings ("ApplicationOperations.cpp").
bool HandleGetUrls(const std::string& operation, GenericTreeElement& request, GenericTreeElement& actions);
bool HandleGetVersion(const std::string& operation, GenericTreeElement& request, GenericTreeElement& actions);
bool HandleGetSettings(const std::string& operation, GenericTreeElement& request, GenericTreeElement& actions);
bool HandleSetUserSetting(const std::string& operation, GenericTreeElement& request, GenericTreeElement& actions);
bool HandleChangeScreenZoomLevel(const std::string& operation, GenericTreeElement& request,
                                 GenericTreeElement& actions);
bool HandleDoNotShowAnnouncementAgain(const std::string& operation, GenericTreeElement& request,
                                      GenericTreeElement& actions);

// Record problems, details and link candidates ("RecordProblemOperations.cpp").
bool HandleGetRecordValidationProblems(const std::string& operation, GenericTreeElement& request,
                                       GenericTreeElement& actions);
bool HandleListPotentialAssociatedRecords(const std::string& operation, GenericTreeElement& request,
                                          GenericTreeElement& actions);
bool HandleSearchPotentialAssociatedRecords(const std::string& operation, GenericTreeElement& request,
                                            GenericTreeElement& actions);
bool HandleDisposePotentialAssociatedRecords(const std::string& operation, GenericTreeElement& request,
                                             GenericTreeElement& actions);
bool HandleGetRecordDetails(const std::string& operation, GenericTreeElement& request, GenericTreeElement& actions);

// Menus, counts and lookups ("MenuCountOperations.cpp").
bool HandleGetMenuItemsForExploreValues(const std::string& operation, GenericTreeElement& request,
                                        GenericTreeElement& actions);
bool HandleGetNaicsIndexEntryDescriptions(const std::string& operation, GenericTreeElement& request,
                                          GenericTreeElement& actions);
bool HandleGetJustInTimeRecordCounts(const std::string& operation, GenericTreeElement& request,
                                     GenericTreeElement& actions);
bool HandleFindOnPage(const std::string& operation, GenericTreeElement& request, GenericTreeElement& actions);

// Editing many records: the read side ("MultiEditOperations.cpp").
bool HandleGetMultiEditRecordsSummary(const std::string& operation, GenericTreeElement& request,
                                      GenericTreeElement& actions);
bool HandleMultiEditValidateFieldValue(const std::string& operation, GenericTreeElement& request,
                                       GenericTreeElement& actions);
// Export files and submission (ExportOperations.cpp).
bool HandleExportFile(const std::string& operation, GenericTreeElement& request, GenericTreeElement& actions);
bool HandleWriteSubmissionFile(const std::string& operation, GenericTreeElement& request, GenericTreeElement& actions);
bool HandleGetSubmitValidationStatus(const std::string& operation, GenericTreeElement& request,
                                     GenericTreeElement& actions);
// Handing files to the desktop (FileOperations.cpp).
bool HandleShowFileInFolder(const std::string& operation, GenericTreeElement& request, GenericTreeElement& actions);
bool HandleOpenFileWithDefaultApplication(const std::string& operation, GenericTreeElement& request,
                                          GenericTreeElement& actions);
bool HandleOpenAttachmentFile(const std::string& operation, GenericTreeElement& request, GenericTreeElement& actions);

// Editing many records (RecordEditOperations.cpp): one value for a field of
// every selected record.
bool HandleApplyMultiEditValue(const std::string& operation, GenericTreeElement& request, GenericTreeElement& actions);

// The record-changing operations, handed to
// InvoraApplication::HandleAjaxRequestAddRemoveRecords (src/editing).
bool HandleAddRemoveRecords(const std::string& operation, GenericTreeElement& request, GenericTreeElement& actions);
// "CountFacilitiesForContactToBeDeleted" (src/editing/ContactDeletionCount.cpp).
bool HandleCountFacilitiesForContactToBeDeleted(const std::string& operation, GenericTreeElement& request,
                                                GenericTreeElement& actions);

// The import, in the order the front end runs it: recognising the chosen
// files (ImportCheckOperation.cpp), staging one file and storing its reports
// (ImportProcessOperations.cpp, ImportReportOperations.cpp), integrating it and
// revalidating (ImportIntegrateOperations.cpp).
bool HandleCheckImportFiles(const std::string& operation, GenericTreeElement& request, GenericTreeElement& actions);
bool HandleProcessImportFile(const std::string& operation, GenericTreeElement& request, GenericTreeElement& actions);
bool HandleSaveImportHtml(const std::string& operation, GenericTreeElement& request, GenericTreeElement& actions);
bool HandleSaveImportSummaryHtml(const std::string& operation, GenericTreeElement& request,
                                 GenericTreeElement& actions);
bool HandleIntegrateImportRecords(const std::string& operation, GenericTreeElement& request,
                                  GenericTreeElement& actions);
bool HandleRevalidateDatabaseAfterImport(const std::string& operation, GenericTreeElement& request,
                                         GenericTreeElement& actions);
