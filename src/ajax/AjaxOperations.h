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

// Export files and submission (ExportOperations.cpp).
bool HandleExportFile(const std::string& operation, GenericTreeElement& request, GenericTreeElement& actions);
bool HandleWriteSubmissionFile(const std::string& operation, GenericTreeElement& request,
                               GenericTreeElement& actions);
bool HandleGetSubmitValidationStatus(const std::string& operation, GenericTreeElement& request,
                                     GenericTreeElement& actions);
// Handing files to the desktop (FileOperations.cpp).
bool HandleShowFileInFolder(const std::string& operation, GenericTreeElement& request, GenericTreeElement& actions);
bool HandleOpenFileWithDefaultApplication(const std::string& operation, GenericTreeElement& request,
                                          GenericTreeElement& actions);
bool HandleOpenAttachmentFile(const std::string& operation, GenericTreeElement& request,
                              GenericTreeElement& actions);
