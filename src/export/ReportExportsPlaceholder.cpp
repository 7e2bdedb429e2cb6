// ReportExportsPlaceholder.cpp
//
// placeholder: replaced by the report writer. The KML export answers a clear
// error until the report writer's implementation is merged in its place.
#include "app/InvoraApplication.h"

#include "export/ExportFiles.h"

std::string InvoraApplication::ExportKmlFile(ExportOptions& options)
{
    return "KML export is not available in this build.";
}
