// ProgramFolders.cpp
//
// Finding the html folder and the data folder at start-up, the "html.txt"
// and "port.txt" overrides, and the shared root that stands for the system's
// shared-users folder (INVORA_SHARED_FOLDER, else $XDG_DATA_HOME, else
// ~/.local/share).
#include "app/ProgramFolders.h"

#include "app/HttpServer.h"
#include "app/ZorvanApplication.h"
#include "util/ChunkedFile.h"
#include "util/DataFolderPaths.h"
#include "util/Log.h"
#include "util/NumberText.h"
#include "util/ProductConstants.h"
#include "util/Utilities_linux.h"

#include <Poco/Environment.h>
#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/Path.h>

namespace {

bool Exists(const std::string& path)
{
    try {
        // An empty path counts as missing, and any Poco exception counts as missing.
        return !path.empty() && Poco::File(path).exists();
    } catch (const Poco::Exception&) {
        return false;
    }
}

// The first line of a text file; false when the file cannot be opened.
bool ReadFirstLine(const std::string& path, std::string& line)
{
    ChunkedFile file(path.c_str(), 4096);
    if (!file.IsOpen())
        return false;
    line = file.ReadLine();
    return true;
}

std::string StripTrailingSlash(std::string path)
{
    // Removes every trailing slash but keeps a lone "/", so the root stays the root.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

}  // namespace

std::string GetSharedRootFolder()
{
    std::string root = Poco::Environment::get("INVORA_SHARED_FOLDER", "");
    if (root.empty())
        root = Poco::Environment::get("XDG_DATA_HOME", "");
    if (root.empty())
        root = Poco::Environment::get("HOME", "") + "/.local/share";
    return StripTrailingSlash(root);
}

std::string GetSharedDefaultDataFolder()
{
    std::string name = PRODUCT_NAME();
    std::string extension = PRODUCT_MACINTOSH_DATA_FOLDER_NAME_EXTENSION();
    // A non-empty extension is joined with a space, for example "Name Ext Data".
    if (!extension.empty())
        name += " " + extension;
    return GetSharedRootFolder() + "/" + name + " Data";
}

std::string GetPortOverrideFilePath()
{
    // This uses the product name without the extension, so it can name a different folder than
    // GetSharedDefaultDataFolder.
    return GetSharedRootFolder() + "/" + PRODUCT_NAME() + " Data/port.txt";
}

std::string ZorvanApplication::InitPaths(bool startServer)
{
    PrintMessage("this->_moduleFilePath = " + _moduleFilePath, kPrintTimePrefix);
    const std::string contents = _moduleFilePath + "/Contents";
    const std::string resources = contents + "/Resources";
    const std::string defaultHtml = resources + "/html";
    // The bundled html folder must exist even though html.txt may point elsewhere later.
    if (!Exists(defaultHtml))
        return "could not find the html directory";

    _dataFilePath.clear();
    const std::string localData = resources + "/" + PRODUCT_NAME_ONE_WORD() + "DataLocal";
    // A data folder inside the bundle wins only when its main database file exists. The slash
    // added here is stripped again below.
    if (Exists(MainDatabasePath(localData))) {
        _dataFilePath = localData + "/";
        PrintMessage("found data folder in application directory: " + _dataFilePath, kPrintTimePrefix);
    } else {
        const std::string locationName = PRODUCT_DATA_FOLDER_LOCATION_FILE_NAME();
        // The first location file that exists decides. If it cannot be opened, or its first line
        // is empty, start-up stops.
        const std::string candidates[] = {
            GetSharedRootFolder() + "/" + PRODUCT_NAME() + "/" + locationName,
            resources + "/" + locationName,
            contents + "/" + locationName,
        };
        for (const std::string& locationFile : candidates) {
            if (!Exists(locationFile))
                continue;
            if (!ReadFirstLine(locationFile, _dataFilePath) || _dataFilePath.empty()) {
                std::string message =
                    std::string(PRODUCT_NAME()) + " cannot start because it is not able read the file " + locationFile;
                PrintMessage(message, kPrintTimePrefix);
                MacOsAlert(std::string(PRODUCT_NAME()) + " Cannot Start",
                           message + "\n\n" + StartupFailureSupportNote());
                return "can't find data folder";
            }
            break;
        }
    }

    // Only one trailing slash or backslash is removed.
    if (!_dataFilePath.empty() && (_dataFilePath.back() == '/' || _dataFilePath.back() == '\\'))
        _dataFilePath.pop_back();

    // A folder that is missing, including an empty path when no location file exists, falls back
    // to the shared default. If that is missing too, its parent folders are created and the
    // bundle's "Data" folder is copied there. A failure is only logged, and the check below then
    // stops start-up.
    if (!Exists(_dataFilePath)) {
        _dataFilePath = GetSharedDefaultDataFolder();
        if (!Exists(_dataFilePath)) {
            try {
                Poco::File(Poco::Path(_dataFilePath).parent()).createDirectories();
                Poco::File(resources + "/Data").copyTo(_dataFilePath);
            } catch (const Poco::Exception& e) {
                PrintError("unable to create data folder: " + _dataFilePath + " (" + e.displayText() + ")");
            }
        }
    }

    if (!Exists(_dataFilePath)) {
        MacOsAlert(std::string(PRODUCT_NAME()) + " Cannot Start",
                   std::string(PRODUCT_NAME()) + " cannot start because it is not able to find its data folder: " +
                       _dataFilePath + "\n\n" + StartupFailureSupportNote());
        return "can't find data folder";
    }
    SetLogDataFolderPath(_dataFilePath);

    _htmlFilePath = defaultHtml;
    PrintMessage("assume html directory is: " + _htmlFilePath, kPrintTimePrefix);
    std::string line;
    if (ReadFirstLine(contents + "/html.txt", line)) {
        // The line in html.txt is taken as relative to the Contents folder.
        _htmlFilePath = contents + "/" + line;
        PrintMessage("override html directory from path in html.txt: " + _htmlFilePath, kPrintTimePrefix);
    }

    const std::string portFile = GetPortOverrideFilePath();
    if (Exists(portFile) && ReadFirstLine(portFile, line)) {
        int port = my_atoi(line.c_str());
        // The socket layer takes 16 bits: a larger number would silently
        // become another port.
        if (port < 0 || port > 65535) {
            PrintError("ignoring the server port " + std::to_string(port) + " in " + portFile +
                       ": it is not between 0 and 65535");
        } else {
            _port = port;
            PrintMessage("override server port using " + portFile + ": " + std::to_string(_port), kPrintTimePrefix);
        }
    }

    // The server is started only after both folders and the port are settled.
    if (startServer)
        gHttpServer.Start();
    return "ok";
}

std::string ZorvanApplication::GetResourcesFilePath(const std::string& name)
{
    // The parent of the html folder is searched first, then its "resources" subfolder. For html at
    // ".../Resources/html", that means ".../Resources/name", then ".../Resources/resources/name".
    // The second path is returned even if it does not exist.
    std::string folder = Poco::Path(StripTrailingSlash(_htmlFilePath)).parent().toString();
    folder = StripTrailingSlash(folder);
    std::string direct = folder + "/" + name;
    if (Exists(direct))
        return direct;
    return folder + "/resources/" + name;
}
