// ReportExportsPlaceholder.cpp
//
// placeholder: replaced by the report writer. The PDF and KML exports answer
// a clear error until the report writer's implementations are merged in
// place of this file.
#include "app/InvoraApplication.h"

#include "export/ExportFiles.h"
#include "export/PdfExport.h"

std::string ExportPdfRecords(const std::string& opName, ExportOptions& options, const std::string& module,
                             const std::set<std::string>* selection,
                             const std::map<std::string, std::vector<EpcraPhone>>& phonesByParent)
{
    return "PDF export is not available in this build.";
}

std::string InvoraApplication::ExportKmlFile(ExportOptions& options)
{
    return "KML export is not available in this build.";
}
