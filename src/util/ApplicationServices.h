// ApplicationServices.h
//
// What the lower layers need of the running application, reached without
// knowing it: the data folder, the path of a reference file, the progress
// message of the running operation and whether the user cancelled it. The
// application registers its implementation when it is created.
#pragma once

#include <string>

class ApplicationServices {
public:
    virtual ~ApplicationServices() = default;

    // The data folder; empty until the application has found it.
    virtual std::string DataFolderPath() = 0;
    // Where the bundle's reference file of that name is read from.
    virtual std::string ResourceFilePath(const std::string& name) = 0;
    // Shows the message as the running operation's progress.
    virtual void SetProgressMessage(const std::string& operation, const std::string& message) = 0;
    // True once the user has cancelled the running operation.
    virtual bool IsOperationCanceled() = 0;
};

// Registers the application's services; they are not owned and must live
// until the process ends. Null brings back the defaults.
void SetApplicationServices(ApplicationServices* services);

// The registered services; before any registration (a test of one layer),
// defaults that know no folder, show nothing and are never cancelled.
ApplicationServices& GetApplicationServices();
