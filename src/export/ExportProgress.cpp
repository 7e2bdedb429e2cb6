// ExportProgress.cpp
//
// One place for an export's progress messages (the display and the log) and
// for the cancel check its writers are given.
#include "export/ExportProgress.h"

#include "util/ApplicationServices.h"
#include "util/Log.h"

void ShowExportProgress(const std::string& opName, const std::string& message)
{
    GetApplicationServices().SetProgressMessage(opName, message);
    PrintMessage(opName + " progress: " + message, kPrintTimePrefix);
}

CancelCheck ExportCancelCheck()
{
    return [] { return GetApplicationServices().IsOperationCanceled(); };
}
