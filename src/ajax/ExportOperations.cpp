// ExportOperations.cpp
//
// The operations that write export files: "ExportFile" (XML, CSV, PDF, KML,
// optionally one file per group value), "WriteSubmissionFile" (always the
// facilities' XML with attachments) and "GetSubmitValidationStatus" (how the
// facilities to be submitted stand after a fresh check).
#include "ajax/AjaxOperations.h"

#include <Poco/File.h>
#include <Poco/Path.h>
#include <Poco/String.h>

#include "app/AjaxActions.h"
#include "app/InvoraApplication.h"
#include "database/Cache.h"
#include "database/DatabaseManager.h"
#include "export/ExportOptions.h"
#include "export/ExportOutcome.h"
#include "util/ApplicationServices.h"
#include "util/Escaping.h"
#include "util/GenericTreeElement.h"
#include "util/TextHelpers.h"

namespace {

std::string Text(GenericTreeElement& request, const char* key)
{
    return request.O(key).GetAsString(true);
}

// A comment for one line of the map file: the import's full text cleaning
// (control characters dropped, line breaks joined by ", ", blanks collapsed).
std::string CleanKmlComment(const std::string& comment)
{
    std::string text = comment;
    InvoraApplication::CleanImportString(text, true);
    return text;
}

std::string Plural(int count, const char* one, const char* many)
{
    return count == 1 ? one : many;
}

// The list rule of a reply that names the files an export wrote: the lead,
// the first three paths, "..." for more.
std::string WrittenFilesMessage(const char* lead, const std::vector<std::string>& paths)
{
    std::string message = std::string(lead) + paths[0] + "</li>";
    for (size_t i = 1; i < paths.size() && i < 3; ++i)
        message += "<li>" + paths[i] + "</li>";
    if (paths.size() >= 4)
        message += "<li>...</li>";
    return message + "</ul>";
}

// Whether the request writes a file for each value of its grouping field;
// the map is one file whatever the request groups by.
bool WritesGroupFiles(const ExportOptions& options)
{
    return options.fileType != "kml" && !options.groupByField.empty();
}

// The texts of the reply to an export that wrote its files, by operation.
struct WrittenFilesReply {
    const char* action;
    const char* fileTitle;         // one file written
    const char* fileLead;          // before its path
    bool escapeFilePath;           // the one file's path XML-encoded in the message and filePath
    const char* filesTitle;        // a file for each group value
    const char* filesLead;         // before the first few of their paths
    const char* missingLead;       // before the count of attachment files missing
    const char* missingPlace;      // what they were left out of
    const char* confidentialNote;  // when some chemicals' storage locations are confidential
};

const WrittenFilesReply kExportFileReply = {
    "exported-file",
    "Export File Created",
    "Exported to the file:<br /><br />",
    true,
    "Export Files Created",
    "Exported to a set of files, including:<ul><li>",
    "<br /><br /><img src=\"images/icon_caution.png\">",
    "export",
    "",
};

const WrittenFilesReply kSubmissionFileReply = {
    "wrote-submission-file",
    "Submit Your File to Your State",
    "Wrote the submission file: ",
    false,
    "Submission Files Created",
    "Wrote a set of submission files, including:<ul><li>",
    "<br /><br />",
    "submission file",
    "<br /><br /><img style=\"width: 20px; position: relative; top: 2px;\" src=\"images/icon_caution.png\" /> "
    "<b>Remember</b><br />Because the \"Storage locations are confidential\" box is checked for one or more "
    "chemicals, you must submit a Tier II Confidential Location Information Sheet. If you haven't already "
    "done so, and if allowed by your state, you may add it to your Invora submission via the Attachments "
    "section on the Facility page, then recreate the submission file.",
};

// The reply to an export that ended without an error, from what it did:
// the cancel when it put no file in place; else the files it put in place
// (a group's set, as the outcome lists them, or the one file), the attachments
// missing from them and the confidential locations. A cancel that came
// after a file was put in place was too late to keep the previous one, so
// the reply names what was written. A grouped export without a group wrote
// nothing and is answered with the chosen file, as the request named it.
void AddWrittenFilesReply(GenericTreeElement& actions, const WrittenFilesReply& reply, const ExportOptions& request,
                          const ExportOutcome& outcome)
{
    const std::vector<std::string>& placed = outcome.PlacedFiles();
    if (placed.empty() && GetApplicationServices().IsOperationCanceled()) {
        AddAction(actions, "operation-canceled");
        return;
    }
    std::string filePath = placed.empty() ? request.filePath : placed.front();
    if (reply.escapeFilePath)
        XmlEncodeString(filePath);
    std::string title = reply.fileTitle;
    std::string message = reply.fileLead + filePath;
    if (WritesGroupFiles(request) && !placed.empty()) {
        title = reply.filesTitle;
        message = WrittenFilesMessage(reply.filesLead, placed);
        filePath = placed.front();
    }
    const int missing = outcome.missingAttachments;
    const int confidential = outcome.confidentialLocations;
    if (missing > 0)
        message += reply.missingLead + std::to_string(missing) + " attachment " +
            Plural(missing, "file was", "files were") + " missing and " + Plural(missing, "was", "were") +
            " not included in the " + reply.missingPlace + ".";
    if (confidential > 0)
        message += reply.confidentialNote;
    GenericTreeElement result(GENERIC_TREE_OBJECT);
    result.SetObjectPropertyS("title", title);
    result.SetObjectPropertyS("message", message);
    result.SetObjectPropertyS("filePath", filePath);
    AddAction(actions, reply.action, "result", &result);
}

// What a failed export says after its error: the files it had put in place
// before it failed (the groups before a failing one), by the list rule of the
// reply to a success, as they now hold the new export; empty when it put
// none, so that the reply is the error alone.
std::string FilesWrittenBeforeError(const ExportOutcome& outcome)
{
    const std::vector<std::string>& placed = outcome.PlacedFiles();
    if (placed.empty())
        return "";
    return WrittenFilesMessage("<br /><br />Files written before the error:<ul><li>", placed);
}

// A refusal of a value the request gave (file type, module, grouping or sort
// field) or of a data folder that cannot be written: the user's to mend, so
// it is shown as a plain error without the function's name.
bool IsRefusedRequest(const std::string& message, std::string& shown)
{
    for (const char* fragment :
         {"() cannot export the ", "() cannot group ", "() cannot sort ", "() cannot write to the folder "}) {
        const size_t at = message.find(fragment);
        if (at != std::string::npos && message.find(' ') > at) {
            shown = message.substr(at + 3);
            return true;
        }
    }
    return false;
}

// The "show-error" of a failed "ExportFile": the writer's message (a refused
// request without its function's name), the hint where another program may
// hold the file, then the files put in place before the error.
void AddExportError(GenericTreeElement& actions, const std::string& status, const ExportOutcome& outcome)
{
    const std::string message = CopyAndTrimString(status);
    std::string shown = message;
    const bool usersToMend = IsRefusedRequest(message, shown) ||
        StringContainsString(message, "None of the selected records have valid latitude/longitude coordinates");
    // Only a file that could not be opened may be held by another program;
    // a failed save names its own cause.
    const bool mayBeHeld = !usersToMend && StringContainsString(message, "Could not open", false);
    if (mayBeHeld)
        shown += "<br /><br />If a previous version of the file is open, close it and try saving again.";
    const bool internalError = !usersToMend && !mayBeHeld && !StringContainsString(message, "Could not save", false) &&
        !StringContainsString(message, "Could not create", false);
    AddShowErrorAction(actions,
                       "An error was encountered during the export: " + shown + FilesWrittenBeforeError(outcome),
                       nullptr, internalError);
}

}  // namespace

bool HandleExportFile(const std::string&, GenericTreeElement& request, GenericTreeElement& actions)
{
    ExportOptions options;
    options.filePath = Text(request, "filePath");
    options.fileType = Text(request, "fileType");
    options.exportModule = Text(request, "exportModule");
    options.selectionType = Text(request, "selectionType");
    options.detailRecordId = Text(request, "detailRecordId");
    options.includeAttachments = request.O("includeAttachments").GetAsBoolean();
    Text(request, "sortByModule");  // required key; the sort field names its own module's column
    options.sortByField = Text(request, "sortByField");
    options.groupByModule = Text(request, "groupByModule");
    options.groupByField = Text(request, "groupByField");
    options.kmlIncludeChemicals = request.O("kmlIncludeChemicals").GetAsBoolean();
    options.kmlComment = CleanKmlComment(Text(request, "kmlComment"));
    GetApplicationServices().SetProgressMessage("Export", "Exporting ...");

    ExportOutcome outcome;
    std::string status;
    if (options.fileType == "kml")
        status = gQVF.ExportKmlFile(options, outcome);
    else if (WritesGroupFiles(options))
        status = gQVF.ExportFilesGroupedByValue("Export", options, outcome);
    else
        status = gQVF.ExportFile("Export", options, outcome);
    if (status != "ok") {
        AddExportError(actions, status, outcome);
        return false;
    }
    AddWrittenFilesReply(actions, kExportFileReply, options, outcome);
    return true;
}

bool HandleWriteSubmissionFile(const std::string&, GenericTreeElement& request, GenericTreeElement& actions)
{
    ExportOptions options;
    options.filePath = Text(request, "filePath");
    options.selectionType = Text(request, "selectionType");
    options.detailRecordId = Text(request, "detailRecordId");
    options.groupByField = Text(request, "groupByField");
    options.fileType = "xml";
    options.exportModule = "facilities";
    options.includeAttachments = true;
    if (!options.groupByField.empty())
        options.groupByModule = "facilities";
    GetApplicationServices().SetProgressMessage("WriteSubmissionFile", "Writing submission file ...");

    ExportOutcome outcome;
    const std::string status = WritesGroupFiles(options)
        ? gQVF.ExportFilesGroupedByValue("WriteSubmissionFile", options, outcome)
        : gQVF.ExportFile("WriteSubmissionFile", options, outcome);
    if (status != "ok") {
        AddShowErrorAction(actions,
                           "An error was encountered when writing the submission file: " + CopyAndTrimString(status) +
                               FilesWrittenBeforeError(outcome),
                           nullptr, true);
        return false;
    }
    AddWrittenFilesReply(actions, kSubmissionFileReply, options, outcome);
    return true;
}

bool HandleGetSubmitValidationStatus(const std::string&, GenericTreeElement& request, GenericTreeElement& actions)
{
    const std::string selection = Text(request, "selectionType");
    Poco::Path flag(GetApplicationServices().DataFolderPath());
    flag.makeDirectory();
    flag.setFileName("run_submit_validation_in_diagnostic_mode.txt");
    const bool diagnosticMode = Poco::File(flag).exists();
    int numValid = 0, numWarnings = 0, numInvalid = 0;
    std::string firstWithIssues;
    const std::string status =
        gQVF.GetSubmitValidationStatus(selection, numValid, numWarnings, numInvalid, firstWithIssues, diagnosticMode);
    if (status != "ok") {
        AddShowErrorAction(actions,
                           "An error was encountered when checking the record validation status: " +
                               CopyAndTrimString(status),
                           nullptr, true);
        return false;
    }
    GenericTreeElement result(GENERIC_TREE_OBJECT);
    result.SetObjectPropertyI("numValid", numValid);
    result.SetObjectPropertyI("numWarnings", numWarnings);
    result.SetObjectPropertyI("numInvalid", numInvalid);
    result.SetObjectPropertyI("numOrphanContacts", Cache::GetNumOrphanContacts(gDB.db));
    result.SetObjectPropertyS("firstFacilityRecordIdWithValidationIssues", firstWithIssues);
    result.SetObjectPropertyB("diagnosticMode", diagnosticMode);
    AddAction(actions, "submit-validation-status", "result", &result);
    return true;
}
