// HttpRequestHandler.h
//
// The library-facing request handler: refuses requests that do not come from
// this machine's own pages or that are not a well-formed POST to an
// operation, then routes each request to the AJAX envelope or to a file of
// the html or data folder.
#pragma once

#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>

#include <string>
#include <vector>

class HttpRequestHandlerFactory : public Poco::Net::HTTPRequestHandlerFactory {
public:
    Poco::Net::HTTPRequestHandler* createRequestHandler(const Poco::Net::HTTPServerRequest& request) override;
};

class HttpRequestHandler : public Poco::Net::HTTPRequestHandler {
public:
    void handleRequest(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response) override;
};

// True when the Host names this server (127.0.0.1:<port> or localhost:<port>)
// and, for a POST, any Origin is this server's own.
bool IsRequestFromOwnOrigin(const std::string& method, const std::string& host, const std::string* origin, int port);

// True for a target in origin form ("/...") and for an absolute "http://"
// target naming this server; any other host is refused.
bool IsOwnRequestTarget(const std::string& target, int port);

// The percent-decoded path split at "/", empty segments dropped.
std::vector<std::string> SplitRequestPath(const std::string& decodedPath);
