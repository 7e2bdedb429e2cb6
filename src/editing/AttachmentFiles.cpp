// AttachmentFiles.cpp
//
// "AddAttachmentFile" and "DeleteAttachmentFile": copying a chosen file into
// a facility's folder of the attachment store (data folder, "attachments",
// facility id) with its attachment record, and deleting one file there.
// Facility ids and file names become path components only when they are
// plain names, so no request reaches outside the facility's folder.
#include "app/InvoraApplication.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/AjaxActions.h"
#include "database/DatabaseManager.h"
#include "database/SqliteRows.h"
#include "editing/EditingSupport.h"
#include "records/EpcraAttachment.h"
#include "util/ApplicationServices.h"
#include "util/DataFolderPaths.h"
#include "util/Dates.h"
#include "util/Files.h"
#include "util/Log.h"
#include "util/RecordIdentifiers.h"
#include "util/TextCompare.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxFileNameBytes = 150;
constexpr size_t kMaxRecordIdBytes = 64;

// A record identifier as this program makes them: letters, digits, "-" and
// "_" only, so it is always one harmless folder name.
bool HasRecordIdForm(const std::string& id)
{
    if (id.empty() || id.size() > kMaxRecordIdBytes)
        return false;
    for (char c : id)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            return false;
    return true;
}

fs::path FacilityFolder(const std::string& facilityId)
{
    return fs::path(FacilityAttachmentsFolderPath(GetApplicationServices().DataFolderPath(), facilityId));
}

// True when the facility's folder and the attachment store, as far as they
// exist, resolve to places inside the data folder: a symbolic link there to
// a folder elsewhere (or to nothing) is never followed by a copy or delete.
bool StaysInDataFolder(const std::string& facilityId)
{
    std::error_code error;
    const fs::path data = fs::canonical(GetApplicationServices().DataFolderPath(), error);
    if (error)
        return false;
    for (const fs::path& folder : {FacilityFolder(facilityId).parent_path(), FacilityFolder(facilityId)}) {
        const fs::file_status status = fs::symlink_status(folder, error);
        if (!fs::exists(status))
            return true;  // nothing there yet, nor below it
        if (!fs::is_symlink(status))
            continue;
        const fs::path target = fs::canonical(folder, error);
        if (error || std::mismatch(data.begin(), data.end(), target.begin(), target.end()).first != data.end())
            return false;
    }
    return true;
}

std::string OutsideDataFolderMessage(const std::string& facilityId)
{
    return "The attachment folder of facility " + facilityId +
        " is a link to a folder outside the data folder; its files are not changed.";
}

bool Exists(const fs::path& path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

GenericTreeElement ResultObject(const std::string& result, const std::string& facilityId, const std::string& fileName)
{
    GenericTreeElement node(GENERIC_TREE_OBJECT);
    node.SetObjectPropertyS("result", result);
    node.SetObjectPropertyS("facilityId", facilityId);
    node.SetObjectPropertyS("fileName", fileName);
    return node;
}

void RemoveCopiedFile(const fs::path& path)
{
    std::error_code error;
    fs::remove(path, error);
}

// The attachment record, the facility's stamp and its revalidation, once
// the file has been copied to destination.
// "ok" when the facility has no attachment record whose file name equals
// fileName apart from ASCII letter case; else the show-error reply is added
// (answered set) and the refusal returned. Checked before the copy, so a
// refused name writes nothing.
std::string RefuseDuplicateName(const std::string& facilityId, const std::string& fileName,
                                GenericTreeElement& actions)
{
    bool duplicate = false;
    const std::string status = ReadRows(gDB.db, "SELECT fileName FROM attachments WHERE parentRecordId = ?",
                                        {facilityId}, "AddFacilityAttachment()", [&](const StatementRow& row) {
                                            duplicate =
                                                duplicate || StringsAreEqualCaseInsensitive(row.Text(0), fileName);
                                        });
    if (status != "ok") {
        AddShowErrorAction(actions, "AddFacilityAttachment() unable to read facility " + facilityId + ": " + status,
                           nullptr, true);
        return status;
    }
    if (duplicate) {
        const std::string message = "There is already an attachment file named \"" + fileName +
            "\". A facility cannot have multiple attachment files with the same name.";
        AddShowErrorAction(actions, message, nullptr, false);
        return message;
    }
    return "ok";
}

void AddFacilityAttachment(const std::string& facilityId, const fs::path& destination, const std::string& fileName,
                           GenericTreeElement& result, GenericTreeElement& actions)
{
    std::string status;
    EpcraAttachment attachment;
    attachment.parentRecordId = facilityId;
    attachment.recordId = GenerateQuentaId("SKVR", gQVF.GetDataReportingYear());
    attachment.fileName = fileName;
    status = attachment.AddToDatabase(gDB.db);
    if (status != "ok") {
        RemoveCopiedFile(destination);
        AddShowErrorAction(actions,
                           "AddFacilityAttachment() for facility recordId " + facilityId + " failed: " + status,
                           nullptr, true);
        return;
    }
    const std::string today = GetCurrentDateStringForStorage();
    gDB.SetLastModifiedDate("facilities", {facilityId}, today);
    GenericTreeElement record(GENERIC_TREE_OBJECT);
    record.SetObjectPropertyS("module", "attachments");
    record.SetObjectPropertyS("recordId", attachment.recordId);
    record.SetObjectPropertyS("parentRecordId", facilityId);
    GenericTreeElement problems;
    GenericTreeElement childOrder;
    status = RevalidateRecordAsJson("facilities", facilityId, problems, childOrder);
    if (status != "ok")
        AddShowErrorAction(actions, "RevalidateModuleRecord failed in AddFacilityAttachment(): " + status, nullptr,
                           true);
    GenericTreeElement lastModified;
    lastModified.SetString(today, true);
    AddAction(actions, "added-attachment-file", "record", &record, "validationProblems", &problems,
              "miniListRecordIdOrder", &childOrder, "result", &result, "lastModified", &lastModified);
}

// The checks and the copy; the result text, with fileName and destination
// set as far as they were reached.
std::string CopyInAttachment(const std::string& facilityId, const std::string& filePath, std::string& fileName,
                             fs::path& destination, GenericTreeElement& actions, bool& answered)
{
    const size_t slash = filePath.find_last_of('/');
    fileName = slash == std::string::npos ? filePath : filePath.substr(slash + 1);
    std::error_code error;
    // Only a regular file is copied in: a folder or device is no attachment.
    if (!fs::is_regular_file(fs::status(filePath, error)) || !IsPlainPathComponent(fileName))
        return "FILE_NOT_FOUND";
    if (fileName.size() > kMaxFileNameBytes)
        return "FILE_NAME_TOO_LONG";
    if (!HasRecordIdForm(facilityId))
        return "FILE_NOT_FOUND";
    // The facility is read before its folder is made: no folder appears for
    // an identifier that names no facility.
    bool exists = false;
    std::string status = RecordExists("facilities", facilityId, exists);
    if (status == "ok" && !exists)
        status = "no facility has this recordId";
    if (status != "ok") {
        AddShowErrorAction(actions, "AddFacilityAttachment() unable to read facility " + facilityId + ": " + status,
                           nullptr, true);
        answered = true;
        return "";
    }
    if (!StaysInDataFolder(facilityId)) {
        AddShowErrorAction(actions, OutsideDataFolderMessage(facilityId), nullptr, false);
        answered = true;
        return "";
    }
    const fs::path folder = FacilityFolder(facilityId);
    fs::create_directories(folder, error);
    destination = folder / fileName;
    if (Exists(destination))
        return "FILE_ALREADY_EXISTS";
    if (RefuseDuplicateName(facilityId, fileName, actions) != "ok") {
        answered = true;
        return "";
    }
    if (CopyRegularFile(filePath, destination.string(), ExistingCopyTarget::kRefuse) != "ok" || !Exists(destination))
        return "FAILED_TO_COPY";
    return "SUCCESS";
}

}  // namespace

void InvoraApplication::HandleAjaxRequestAddAttachmentFile(GenericTreeElement& request, GenericTreeElement& actions)
{
    const std::string facilityId = request.O("facilityId").GetAsString(true);
    const std::string filePath = request.O("filePath").GetAsString(true);
    std::string fileName;
    fs::path destination;
    bool answered = false;
    const std::string result = CopyInAttachment(facilityId, filePath, fileName, destination, actions, answered);
    if (answered)
        return;
    GenericTreeElement resultNode = ResultObject(result, facilityId, fileName);
    if (result != "SUCCESS") {
        AddAction(actions, "added-attachment-file", "result", &resultNode);
        return;
    }
    AddFacilityAttachment(facilityId, destination, fileName, resultNode, actions);
}

void InvoraApplication::HandleAjaxRequestDeleteAttachmentFile(GenericTreeElement& request, GenericTreeElement& actions)
{
    const std::string facilityId = request.O("facilityId").GetAsString(true);
    const std::string fileName = request.O("fileName").GetAsString(true);
    std::string result = "FILE_NOT_FOUND";
    if (HasRecordIdForm(facilityId) && IsPlainPathComponent(fileName) && !StaysInDataFolder(facilityId)) {
        PrintError("DeleteAttachmentFile() " + OutsideDataFolderMessage(facilityId));
        result = "DELETE_FAILED";
    } else if (HasRecordIdForm(facilityId) && IsPlainPathComponent(fileName)) {
        const fs::path path = FacilityFolder(facilityId) / fileName;
        std::error_code error;
        // Only a regular file is deleted, never a folder tree or a link's target.
        if (fs::is_regular_file(fs::symlink_status(path, error))) {
            fs::remove(path, error);
            result = Exists(path) ? "DELETE_FAILED" : "SUCCESS";
        }
    }
    GenericTreeElement resultNode = ResultObject(result, facilityId, fileName);
    AddAction(actions, "deleted-attachment-file", "result", &resultNode);
}
