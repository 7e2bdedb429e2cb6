// ImportCheckOperation.cpp
//
// "CheckImportFiles": the import dialog's first step. The chosen paths are
// examined without unpacking anything, and the reply lists, per remaining
// path, its file name, description, kind and whether it can be imported.
#include "ajax/AjaxOperations.h"

#include <Poco/Path.h>

#include "app/AjaxActions.h"
#include "app/InvoraApplication.h"
#include "util/GenericTreeElement.h"

bool HandleCheckImportFiles(const std::string&, GenericTreeElement& request, GenericTreeElement& actions)
{
    std::vector<std::string> paths;
    request.O("filePaths").GetAsStringArray(paths);
    std::vector<std::string> descriptions;
    std::vector<std::string> kinds;
    std::vector<bool> importable;
    const std::string status = gQVF.CheckImportFiles(paths, descriptions, kinds, importable);
    if (status != "ok") {
        AddShowErrorAction(actions, "An error was encountered while checking the import file(s): " + status, nullptr,
                           true);
        return false;
    }
    std::vector<std::string> fileNames;
    for (const std::string& path : paths)
        fileNames.push_back(Poco::Path(path).getFileName());

    GenericTreeElement result(GENERIC_TREE_OBJECT);
    const std::pair<const char*, const std::vector<std::string>*> lists[] = {
        {"filePaths", &paths}, {"fileNames", &fileNames}, {"descriptions", &descriptions}, {"fileTypes", &kinds}};
    for (const auto& [key, values] : lists) {
        GenericTreeElement array;
        array.SetFromStringArray(*values);
        result.SetObjectPropertyE(key, array);
    }
    GenericTreeElement validity;
    validity.SetFromBoolArray(importable);
    result.SetObjectPropertyE("fileValidity", validity);
    AddAction(actions, "checked-import-files", "result", &result);
    return true;
}
