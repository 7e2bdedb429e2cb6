// ExportOutputPath.cpp
//
// The checks on an export's output path and the selection of its records,
// shared by the PDF report and the KML map.

#include "export/ExportOutputPath.h"

#include "app/InvoraApplication.h"
#include "export/ExportFiles.h"
#include "export/ExportPaths.h"
#include "util/ApplicationServices.h"

std::string CheckExportOutputPath(const std::string& path)
{
    return CheckExportFilePath(path, GetApplicationServices().DataFolderPath());
}

bool GetExportSelection(const ExportOptions& options, const std::string& module, std::set<std::string>& ids)
{
    ids.clear();
    if (options.selectionType == "all")
        return true;
    if (!options.detailRecordId.empty()) {
        ids.insert(options.detailRecordId);
        return false;
    }
    const bool selectedOnly = options.selectionType == "selected";
    for (const ListedRecord& listed : gQVF.GetListedRecords(module))
        if (!selectedOnly || listed.recordIsSelected)
            ids.insert(listed.recordId);
    return false;
}
