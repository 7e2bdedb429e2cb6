// ApplicationHooks.h
//
// The functions through which the frame's HTTP server and AJAX envelope call
// the application: server start, requests, the operation lock, cancellation.
#pragma once

#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>

#include <string>
#include <vector>

class GenericTreeElement;

// The start of an operation name that runs on the request's thread without
// waiting for the running operation; the application sees the name without it.
inline constexpr char kFastNoThreadPrefix[] = "FastNoThread_";

void HandleApplicationHttpServerStarting();
void HandleApplicationHttpServerStartFailed();
bool HandleApplicationSpecificHttpRequest(Poco::Net::HTTPServerRequest& request,
                                          Poco::Net::HTTPServerResponse& response, std::vector<std::string>& segments,
                                          GenericTreeElement& actions, std::string& status);
// Serves a file of the html folder, or of the data folder's attachments for
// paths under /attachments; "" when sent, else a message.
std::string HandleApplicationFileRequest(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response,
                                         std::vector<std::string>& segments, GenericTreeElement& actions);
// The application's entry for every AJAX operation (defined with the dispatcher).
void HandleApplicationSpecificAjaxRequest(const std::vector<std::string>& segments, GenericTreeElement& request,
                                          GenericTreeElement& actions);
bool IsApplicationNonThreadedAjaxOperation(const std::string& operation);
std::string GetApplicationSpecificActiveOperationLock(const std::string& operation);
std::string ReleaseApplicationSpecificActiveOperationLock(const std::string& operation);
void ReleaseApplicationSpecificActiveOperationLockFinalize(const std::string& operation);
bool IsApplicationOperationCanceled();
void HandleApplicationModalOperationCanceled();
