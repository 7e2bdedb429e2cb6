// FileOperations.cpp
//
// The operations that hand a file to the desktop: reveal it in its folder,
// open it with its default application, open a facility's attachment. Only
// existing regular files are opened, and an attachment stays inside its
// facility's folder of the attachment store.
#include "ajax/AjaxOperations.h"

#include <Poco/Path.h>

#include "app/AjaxActions.h"
#include "export/ExportPaths.h"
#include "util/ApplicationServices.h"
#include "util/DataFolderPaths.h"
#include "util/Files.h"
#include "util/GenericTreeElement.h"

bool HandleShowFileInFolder(const std::string&, GenericTreeElement& request, GenericTreeElement&)
{
    ShowFileInExplorerOrFinderFolder(Poco::Path(request.O("path").GetAsString(true)));
    return true;
}

bool HandleOpenFileWithDefaultApplication(const std::string&, GenericTreeElement& request, GenericTreeElement& actions)
{
    const std::string path = request.O("path").GetAsString(true);
    if (!IsRegularFile(path) || !OpenFileWithDefaultApplication(Poco::Path(path))) {
        AddShowErrorAction(actions, "There was a problem opening the file: " + path, nullptr, false);
        return false;
    }
    return true;
}

bool HandleOpenAttachmentFile(const std::string&, GenericTreeElement& request, GenericTreeElement& actions)
{
    const std::string facilityId = request.O("facilityId").GetAsString(true);
    const std::string fileName = request.O("fileName").GetAsString(true);
    // Both names come from the client: each must be one plain component, or
    // the path could leave the facility's folder.
    const bool plain = IsPlainPathComponent(facilityId) && IsPlainPathComponent(fileName);
    const std::string filePath =
        plain ? AttachmentFilePath(GetApplicationServices().DataFolderPath(), facilityId, fileName) : std::string();
    if (!plain || !IsRegularFile(filePath)) {
        AddShowErrorAction(actions, "The attachment file could not be opened because it was not found.", nullptr,
                           false);
        return false;
    }
    const Poco::Path path(filePath);
    if (!OpenFileWithDefaultApplication(path)) {
        AddShowErrorAction(actions, "There was a problem opening the attachment file: " + path.toString(), nullptr,
                           false);
        return false;
    }
    return true;
}
