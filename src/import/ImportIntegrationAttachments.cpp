// ImportIntegrationAttachments.cpp
//
// Bringing the staged attachment files of an integration into the data
// folder's attachment store: copied into a holding folder while the
// transaction is open, moved into the store after its commit, removed again
// when the integration fails. Folder names come from record identifiers and
// are used only as one plain path component that stays under its base.
#include "import/ImportIntegrationAttachments.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include <Poco/Path.h>

#include "app/InvoraApplication.h"
#include "import/ImportIntegrationSteps.h"
#include "util/ApplicationServices.h"
#include "util/DataFolderPaths.h"
#include "util/Files.h"
#include "util/Log.h"

namespace fs = std::filesystem;

namespace {

// Each base is worked out again from the data folder path on every call, so nothing is cached
// between integrations.
fs::path StagedBase()
{
    return fs::path(StagedAttachmentsFolderPath(GetApplicationServices().DataFolderPath()));
}
fs::path HoldingBase()
{
    return fs::path(IntegratingAttachmentsFolderPath(GetApplicationServices().DataFolderPath()));
}
fs::path StoreBase()
{
    return fs::path(AttachmentsFolderPath(GetApplicationServices().DataFolderPath()));
}

// The resolved path lies inside the resolved base (symbolic links followed),
// so a linked folder cannot lead a copy elsewhere.
bool StaysUnder(const fs::path& base, const fs::path& path)
{
    // weakly_canonical resolves the parts of the path that exist, following links, and normalizes
    // the rest lexically. A failure on either path counts as not under the base.
    std::error_code error;
    const fs::path resolvedBase = fs::weakly_canonical(base, error);
    if (error)
        return false;
    const fs::path resolved = fs::weakly_canonical(path, error);
    if (error)
        return false;
    // The base's components must be a prefix of the path's components. For example, base
    // /d/tmp/attachments and path /d/tmp/attachments/F1 match for three components and leave F1
    // over, so the result is true.
    auto b = resolvedBase.begin();
    auto p = resolved.begin();
    for (; b != resolvedBase.end(); ++b, ++p)
        if (p == resolved.end() || *p != *b)
            return false;
    // The path must reach at least one component past the base. The base itself therefore does not
    // count as under it.
    return p != resolved.end();
}

// base/name when name is one plain component and the result stays under base.
std::string ConfinedChild(const fs::path& base, const std::string& name)
{
    // An empty string means refusal; every caller tests for it before using the path.
    if (!IsPlainPathComponent(name))
        return "";
    const fs::path path = base / name;
    return StaysUnder(base, path) ? path.string() : "";
}

bool IsRealFolder(const fs::path& path)
{
    std::error_code error;
    // symlink_status does not follow links, so a link to a folder is not a real folder. A status
    // error gives false.
    return fs::is_directory(fs::symlink_status(path, error)) && !error;
}

// The regular files (not links) directly in the folder, and every folder.
void ListFolder(const fs::path& folder, std::vector<std::string>& files, std::vector<std::string>& folders,
                std::error_code& error)
{
    // The iteration stops at the first iteration error and leaves it in error, keeping what was
    // listed so far. An entry whose own status fails is skipped without an error. Links and other
    // file types go into neither list.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code statusError;
        const fs::file_status status = it->symlink_status(statusError);
        if (statusError)
            continue;
        if (fs::is_regular_file(status))
            files.push_back(it->path().filename().string());
        else if (fs::is_directory(status))
            folders.push_back(it->path().filename().string());
    }
}

void RemoveHoldingFolder()
{
    std::error_code error;
    // A link left at the holding path still counts as existing here. A status error makes exists
    // false, and the removal is skipped.
    if (fs::exists(fs::symlink_status(HoldingBase(), error)))
        my_remove(Poco::Path(HoldingBase().string()));
}

std::string CopyFailure(const std::string& folderName, const std::string& fileName)
{
    // The status returned is the printed message itself, so callers can pass it on as their
    // failure.
    return PrintError("Unable to copy attachment file " + folderName + "/" + fileName +
                      ". This may be due to a problem with the file. It can also be due to a full disk drive.");
}

}  // namespace

std::string StagedAttachmentFolderPath(const std::string& folderName)
{
    return ConfinedChild(StagedBase(), folderName);
}

std::string HeldAttachmentFolderPath(const std::string& facilityRecordId)
{
    return ConfinedChild(HoldingBase(), facilityRecordId);
}

std::string InvoraApplication::CopyImportAttachmentsFolder(const std::string& folderName,
                                                           const std::string& facilityRecordId)
{
    // The source must be a real folder directly under the staging base, not a link.
    const std::string source = StagedAttachmentFolderPath(folderName);
    if (source.empty() || !IsRealFolder(source))
        return PrintError("CopyImportAttachmentsFolder() source folder does not exist " +
                          (StagedBase() / folderName).string());
    std::error_code error;
    // Errors of this creation are not checked here; whether the target can be used is decided
    // below by HeldAttachmentFolderPath and IsRealFolder.
    fs::create_directories(HoldingBase(), error);
    const std::string target = HeldAttachmentFolderPath(facilityRecordId);
    if (!target.empty())
        fs::create_directories(target, error);
    if (target.empty() || !IsRealFolder(target))
        return PrintError("CopyImportAttachmentsFolder() unable create facility attachments folder " +
                          (HoldingBase() / facilityRecordId).string());

    std::vector<std::string> files, folders;
    // Only regular files directly in the staged folder are copied; subfolders of it are left out.
    ListFolder(source, files, folders, error);
    if (error)
        return PrintError("CopyImportAttachmentsFolder() unable to list " + source + ": " + error.message());
    for (const std::string& name : files) {
        const std::string copied = CopyRegularFile((fs::path(source) / name).string(), (fs::path(target) / name).string(),
                                                   ExistingCopyTarget::kReplace);
        // The first failed file ends the copy. Files already copied stay in the holding folder
        // until Discard removes it.
        if (copied != "ok")
            return CopyFailure(folderName, name);
    }
    return "ok";
}

ImportAttachmentHolding::~ImportAttachmentHolding()
{
    // A holding that was never placed is removed here. After PlaceInAttachmentStore, _used is
    // already false, so nothing more happens.
    Discard();
}

std::string ImportAttachmentHolding::CopyStagedFolders(const RecordIdMap& facilityNewIds)
{
    // Without a staging folder, _used stays false, and PlaceInAttachmentStore and Discard do
    // nothing.
    if (!IsRealFolder(StagedBase()))
        return "ok";
    ShowImportProgress("Integrating attachment files ...");
    // What an interrupted integration left there belongs to no commit. The
    // holding folder exists from here on, also when the archive brought no
    // facility folders, so placing its (empty) contents later is no failure.
    RemoveHoldingFolder();
    // _used is set before anything can fail, so a failure below still leaves removal to Discard or
    // the destructor.
    _used = true;
    std::error_code error;
    fs::create_directories(HoldingBase(), error);
    if (error)
        return PrintError("CopyImportAttachmentsFolder() unable to create " + HoldingBase().string() + ": " +
                          error.message());
    std::vector<std::string> files, folders;
    ListFolder(StagedBase(), files, folders, error);
    if (error)
        return PrintError("CopyImportAttachmentsFolder() unable to list " + StagedBase().string() + ": " +
                          error.message());
    // Loose files beside the facility folders belong to no facility.
    for (const std::string& folder : folders) {
        // A folder named by a key of the map goes under the mapped identifier, for example staged
        // F1 with {F1 → F9} becomes holding/F9. Any other folder keeps its staged name.
        auto renamed = facilityNewIds.find(folder);
        const std::string status =
            gQVF.CopyImportAttachmentsFolder(folder, renamed == facilityNewIds.end() ? folder : renamed->second);
        // The first failing folder stops the loop; later folders are not copied.
        if (status != "ok")
            return status;
    }
    return "ok";
}

std::string ImportAttachmentHolding::PlaceInAttachmentStore()
{
    if (!_used)
        return "ok";
    std::string firstFailure = "ok";
    std::vector<std::string> loose, facilities;
    std::error_code error;
    // A listing failure is recorded, but the loop still runs over whatever entries were listed.
    ListFolder(HoldingBase(), loose, facilities, error);
    if (error)
        firstFailure = PrintError("CopyImportAttachmentsFolder() unable to list " + HoldingBase().string() + ": " +
                                  error.message());
    for (const std::string& facility : facilities) {
        const fs::path held = HoldingBase() / facility;
        std::vector<std::string> files, folders;
        std::error_code listError;
        ListFolder(held, files, folders, listError);
        // The error of this creation is not looked at; a missing store folder shows up in the
        // IsRealFolder test below.
        fs::create_directories(StoreBase(), error);
        const std::string store = ConfinedChild(StoreBase(), facility);
        std::error_code createError;
        if (!store.empty())
            fs::create_directories(store, createError);
        // A facility that cannot be listed or whose store folder cannot be made is skipped whole.
        // Its held files are removed by the Discard below.
        if (listError || store.empty() || !IsRealFolder(store)) {
            const std::string message = PrintError("CopyImportAttachmentsFolder() unable create facility attachments "
                                                   "folder " +
                                                   (StoreBase() / facility).string());
            if (firstFailure == "ok")
                firstFailure = message;
            continue;
        }
        for (const std::string& name : files) {
            std::error_code moveError;
            // A rename is tried first, and a failed rename falls back to a copy that replaces the
            // target. Only when both fail is the file counted as failed.
            fs::rename(held / name, fs::path(store) / name, moveError);
            const bool moved = !moveError || CopyRegularFile((held / name).string(), (fs::path(store) / name).string(),
                                                             ExistingCopyTarget::kReplace) == "ok";
            if (!moved && firstFailure == "ok")
                firstFailure = CopyFailure(facility, name);
        }
    }
    // The holding folder is removed even after failures, so files that did not reach the store are
    // gone.
    Discard();
    return firstFailure;
}

void ImportAttachmentHolding::Discard()
{
    // Repeated calls do nothing after the first, because _used is cleared before the folder is
    // removed.
    if (!_used)
        return;
    _used = false;
    RemoveHoldingFolder();
}
