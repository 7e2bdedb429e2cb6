// ImportProcessOperations.cpp
//
// "ProcessImportFile": stages one import file with its log in the imports
// folder, keeps the pass's outcome for the integration, and answers the
// problems, counts, identifier conflicts and validation counts.
#include <map>
#include <string>
#include <vector>

#include <Poco/Path.h>

#include "ajax/AjaxOperations.h"
#include "ajax/ImportsFolder.h"
#include "app/AjaxActions.h"
#include "app/InvoraApplication.h"
#include "util/ApplicationServices.h"
#include "util/ChunkedFile.h"
#include "util/Dates.h"
#include "util/Files.h"
#include "util/GenericTreeElement.h"
#include "util/Log.h"
#include "util/TextCompare.h"
#include "validation/DatabaseValidationProblemCounts.h"

namespace {

// Reads the named request property as a string.
std::string Text(GenericTreeElement& request, const char* key)
{
    return request.O(key).GetAsString(true);
}

// Writes one array of conflicts per module under the given key, in the map's sorted key order; an
// empty map gives an empty object.
void AddConflictsJson(GenericTreeElement& result, const char* key,
                      const std::map<std::string, std::vector<ImportIdConflict>>& conflicts)
{
    GenericTreeElement modules(GENERIC_TREE_OBJECT);
    for (const auto& [module, list] : conflicts) {
        GenericTreeElement items(GENERIC_TREE_ARRAY);
        for (const ImportIdConflict& conflict : list) {
            GenericTreeElement item;
            conflict.GetAsJson(item);
            items.PushArrayElement(item);
        }
        modules.SetObjectPropertyE(module, items);
    }
    result.SetObjectPropertyE(key, modules);
}

}  // namespace

// Processes one file and answers it; the staging outcome is stored before any error or cancel is
// reported, so the later integration always sees the latest pass.
bool HandleProcessImportFile(const std::string&, GenericTreeElement& request, GenericTreeElement& actions)
{
    const std::string filePath = Text(request, "filePath");
    EnsureImportsFolder();
    const std::string stamp = GetCurrentDateTimeStringForStorage();
    const Poco::Path file(filePath);
    // The log name joins the flattened stamp and the file's base name: a file "data.zip" gives
    // "import_<flattened stamp>_log_data.txt".
    const std::string logName = "import_" + FlattenDateTime(stamp) + "_log_" + file.getBaseName() + ".txt";
    const std::string logPath = ImportsFolderPath() + "/" + logName;
    // Dropping "txt" keeps the dot, so "..._log_data.txt" becomes "..._log_data.html", the name
    // the issues report is saved under.
    std::string issuesPath = logPath.substr(0, logPath.size() - 3) + "html";

    // A log that cannot be opened is no reason to stop: the pass then writes none.
    TextFileObject log;
    // The log is opened only when its name is one plain component; otherwise the pass runs with an
    // unopened log.
    if (IsPlainPathComponent(logName))
        log.OpenFile(logPath.c_str(), "wb");
    DatabaseValidationProblemCounts counts;
    int fileReportYear = 0;
    bool noErrors = false;
    const std::string status = gQVF.ProcessImportFile(filePath, log, noErrors, &fileReportYear, counts);
    // A failed close is only logged, never turned into an error reply.
    const std::string closed = log.Close();
    if (closed != "ok")
        PrintError("HandleProcessImportFile() the import log " + logPath + ": " + closed);

    const bool cancelled = GetApplicationServices().IsOperationCanceled();
    ImportStagingResult staged;
    // Staging is valid only when the pass returned "ok", found no errors and was not cancelled.
    staged.valid = status == "ok" && noErrors && !cancelled;
    staged.cancelled = cancelled;
    staged.stamp = stamp;
    gQVF.SetLastImportStagingResult(staged);

    // A processing error is answered before a cancel, so a failed pass never reports
    // "operation-canceled".
    if (status != "ok") {
        AddShowErrorAction(actions, "An error was encountered while processing the import file: " + status, nullptr,
                           true);
        return false;
    }
    if (cancelled) {
        AddAction(actions, "operation-canceled");
        return true;
    }

    GenericTreeElement result(GENERIC_TREE_OBJECT);
    result.SetObjectPropertyS("filePath", filePath);
    result.SetObjectPropertyS("fileName", file.getFileName());
    result.SetObjectPropertyS("fileExtension", CopyStringToLower(file.getExtension()));
    result.SetObjectPropertyI("dataReportingYear", fileReportYear);
    result.SetObjectPropertyS("issuesPath", issuesPath);
    result.SetObjectPropertyS("importDateTimeStamp", stamp);
    // "valid" is the pass's noErrors alone; a cancel never reaches this point.
    result.SetObjectPropertyB("valid", noErrors);
    GenericTreeElement recordCounts;
    gQVF._importRecordCounts.GetAsJson(recordCounts);
    result.SetObjectPropertyE("counts", recordCounts);
    GenericTreeElement problems(GENERIC_TREE_ARRAY);
    // Problem categories are sent in their stored order, except the non-standard identifier ones.
    for (const ImportProblemCategory& category : gQVF._importProblemCategories) {
        // Non-standard identifiers are collected for the log, never shown.
        if (category.type == kImportProblemNonStandardRecordId)
            continue;
        GenericTreeElement item;
        category.GetAsJson(item);
        problems.PushArrayElement(item);
    }
    result.SetObjectPropertyE("importProblems", problems);
    AddConflictsJson(result, "matchingRecordIds", gQVF._matchingRecordIds);
    AddConflictsJson(result, "unrelatedChildRecordIdMatches", gQVF._unrelatedChildRecordIdMatches);
    GenericTreeElement validation;
    counts.GetAsJson(validation);
    result.SetObjectPropertyE("validationProblemCounts", validation);
    AddAction(actions, "processed-import-file", "result", &result);
    return true;
}
