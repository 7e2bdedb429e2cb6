// ZorvanApplication.h
//
// The application frame: where the bundle, the html folder and the data folder
// are, which port the server listens on, start-up and shutdown.
#pragma once

#include <string>
#include <vector>

class ZorvanApplication {
public:
    ZorvanApplication();
    ~ZorvanApplication();
    ZorvanApplication(const ZorvanApplication&) = delete;
    ZorvanApplication& operator=(const ZorvanApplication&) = delete;

    // The start-up sequence: SQLite and libcurl set-up, the folders, the HTTP
    // server, then the application object. "ok" or the failing step's message.
    std::string Initialize(std::vector<std::string>& argumentKeys, std::vector<std::string>& argumentValues,
                           bool startServer);
    // Finds the html and data folders, reads "html.txt" and "port.txt" and,
    // when startServer is true, starts the HTTP server.
    std::string InitPaths(bool startServer);
    // The path of a reference file next to the html folder, else in its
    // "resources" folder (whether that exists or not).
    std::string GetResourcesFilePath(const std::string& name);
    // Stops the HTTP server after the running operation; always "ok".
    std::string Close();

    std::string _moduleFilePath;
    std::string _htmlFilePath;
    std::string _dataFilePath;
    std::string _title;
    int _port = -1;
};

extern ZorvanApplication gZorvanApplication;

// The frame's port, or 57808 when "port.txt" did not set one.
int GetApplicationServerPort();

// Runs the application object's start-up with the data folder.
std::string InitializeGuiRun(const std::string& dataFolder);

// SQLite's global error log: "(code) message" on standard error.
void SqliteErrorLogCallback(void* userData, int errorCode, const char* message);

// The note that ends every start-up failure alert.
std::string StartupFailureSupportNote();
