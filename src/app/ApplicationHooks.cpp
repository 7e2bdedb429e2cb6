// ApplicationHooks.cpp
//
// This application's answers to the frame's hooks: nothing special happens
// at server start, every operation takes the frame's own lock, and only the
// frame's cancel flag counts.
#include "app/ApplicationHooks.h"

#include "app/ZorvanApplication.h"
#include "util/Log.h"

void HandleApplicationHttpServerStarting() {}

void HandleApplicationHttpServerStartFailed()
{
    PrintError("Unable to start the internal HTTP server. The port " + std::to_string(GetApplicationServerPort()) +
               " may be in use by another process.");
}

bool HandleApplicationSpecificHttpRequest(Poco::Net::HTTPServerRequest&, Poco::Net::HTTPServerResponse&,
                                          std::vector<std::string>&, GenericTreeElement&, std::string&)
{
    return false;
}

bool IsApplicationNonThreadedAjaxOperation(const std::string&)
{
    return false;
}

std::string GetApplicationSpecificActiveOperationLock(const std::string&)
{
    return "non-specific-operation";
}

std::string ReleaseApplicationSpecificActiveOperationLock(const std::string&)
{
    return "not-handled";
}

void ReleaseApplicationSpecificActiveOperationLockFinalize(const std::string&) {}

bool IsApplicationOperationCanceled()
{
    return false;
}

void HandleApplicationModalOperationCanceled() {}
