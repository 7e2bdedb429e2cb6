// MapStyle.cpp
//
// Downloading or reading back the street map style.
#include "app/MapStyle.h"

#include "app/DataFolderFiles.h"
#include "app/Downloads.h"
#include "util/AtomicOutputFile.h"
#include "util/DataFolderPaths.h"
#include "util/GenericTreeElement.h"
#include "util/Log.h"
#include "util/TextHelpers.h"

void ApplyMapStyleSubstitution(std::string& style, const GenericTreeElement& substitution)
{
    if (substitution.GetType() != GENERIC_TREE_ARRAY || substitution.GetArraySize() != 2)
        return;
    const std::string find = substitution.GetArrayElement(0).GetAsString(false);
    const std::string replacement = substitution.GetArrayElement(1).GetAsString(false);
    // Replacing the empty text would never end.
    if (find.empty())
        return;
    ReplaceInString(&style, find.c_str(), replacement.c_str(), -1);
}

std::string DownloadOrReadMapStyle(GenericTreeElement& config, const std::string& dataFolder)
{
    const std::string cachePath = DataFolderFilePath(dataFolder, "base-map-esri-streets.json");
    // A missing "street-style-url" gives an empty url. That download then fails, and the code
    // falls back to the cached file.
    const std::string url =
        config.HasObjectProperty("street-style-url") ? config.O("street-style-url").GetAsString(false) : "";

    PrintMessage("downloading " + url, kPrintTimePrefix);
    DataHolder holder;
    // The substitution is applied before the cache is written, so the cached copy holds the edited
    // style. A failed write is only logged, and the fresh style is still handed on.
    if (holder.DownloadFile(url, true, -1, nullptr) == "ok") {
        PrintMessage("download successful", kPrintTimePrefix);
        std::string style = holder.GetAsString();
        if (config.HasObjectProperty("street-style-json-substitution"))
            ApplyMapStyleSubstitution(style, config.O("street-style-json-substitution"));
        PrintMessage("writing to " + cachePath, kPrintTimePrefix);
        const std::string status = WriteWholeFile(cachePath, style);
        if (status == "ok")
            PrintMessage("write was successful", kPrintTimePrefix);
        else
            PrintError("DownloadOrReadMapStyle() " + status);
        config.SetObjectPropertyS("street-tiles-style-json", style);
        return "ok";
    }

    // The cached copy is used as it is, with no second substitution, because it was stored already
    // edited.
    PrintMessage("download unsuccessful, reading existing file from " + cachePath, kPrintTimePrefix);
    std::string style;
    if (!ReadWholeFile(cachePath, style)) {
        PrintMessage(cachePath + " not found", kPrintTimePrefix);
        // A missing cache still reports "ok" and leaves "street-tiles-style-json" unset.
        return "ok";
    }
    PrintMessage(cachePath + " found", kPrintTimePrefix);
    config.SetObjectPropertyS("street-tiles-style-json", style);
    return "ok";
}
