// ZorvanApplication.cpp
//
// The frame object and the HTTP server object (constructed in this order),
// the start-up sequence with its process-wide library set-up, and shutdown.
#include "app/ZorvanApplication.h"

#include "app/FrameApplicationServices.h"
#include "app/HttpServer.h"
#include "app/InvoraApplication.h"
#include "util/Log.h"
#include "util/ProductConstants.h"
#include "util/Utilities_linux.h"

#include <curl/curl.h>
#include <sqlite3.h>

#include <cstdio>

ZorvanApplication gZorvanApplication;
HttpServer gHttpServer;

ZorvanApplication::ZorvanApplication() : _moduleFilePath(MacSystemUtilities::GetPathToThisExecutable())
{
    // The lower layers reach the data folder, progress and cancellation
    // through these from the moment the frame exists.
    RegisterFrameApplicationServices();
}

ZorvanApplication::~ZorvanApplication()
{
    curl_global_cleanup();
}

std::string StartupFailureSupportNote()
{
    return "Note: If this error is interfering with your workflow, please take a screenshot and "
           "email support@invora.example with a description of what you were doing in the "
           "program when you saw this error.";
}

void SqliteErrorLogCallback(void* userData, int errorCode, const char* message)
{
    std::fprintf(stderr, "(%d) %s\n", errorCode, message ? message : "");
}

std::string InitializeGuiRun(const std::string& dataFolder)
{
    return gQVF.Init(dataFolder);
}

std::string ZorvanApplication::Initialize(std::vector<std::string>& argumentKeys,
                                          std::vector<std::string>& argumentValues, bool startServer)
{
    // Must precede every other SQLite call of the process.
    sqlite3_config(SQLITE_CONFIG_LOG, SqliteErrorLogCallback, nullptr);
    curl_global_init(CURL_GLOBAL_ALL);

    std::string status = InitPaths(startServer);
    if (status != "ok")
        return status;

    status = InitializeGuiRun(_dataFilePath);
    if (status == "ok")
        return status;
    MacOsAlert(std::string(PRODUCT_NAME()) + " Cannot Start",
               "The program is unable to start because of an error: " + status + "\n\n" + StartupFailureSupportNote());
    return status;
}

std::string ZorvanApplication::Close()
{
    if (gProductApplication)
        gProductApplication->ShutDown();
    gHttpServer.Close();
    return "ok";
}

int GetApplicationServerPort()
{
    return gZorvanApplication._port == -1 ? kDefaultServerPort : gZorvanApplication._port;
}
