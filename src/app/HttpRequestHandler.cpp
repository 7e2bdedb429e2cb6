// HttpRequestHandler.cpp
//
// One HTTP request on a worker thread. Every reply the handler makes has
// status 200 with errors as "show-error" actions, except a request from a
// foreign host or origin, which gets 403 before anything runs: otherwise any
// web page in the user's browser could drive the operations.
#include "app/HttpRequestHandler.h"

#include "app/AjaxActions.h"
#include "app/ApplicationHooks.h"
#include "app/HttpServer.h"
#include "util/GenericTreeElement.h"
#include "util/Log.h"

#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerRequestImpl.h>
#include <Poco/Net/StreamSocket.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/String.h>
#include <Poco/URI.h>

#include <sys/socket.h>

Poco::Net::HTTPRequestHandler* HttpRequestHandlerFactory::createRequestHandler(
    const Poco::Net::HTTPServerRequest&)
{
    // The library takes ownership of the handler and deletes it after the request.
    return new HttpRequestHandler;
}

bool IsRequestFromOwnOrigin(const std::string& method, const std::string& host,
                            const std::string* origin, int port)
{
    const std::string portText = ":" + std::to_string(port);
    const std::string lowerHost = Poco::toLower(host);
    if (lowerHost != "127.0.0.1" + portText && lowerHost != "localhost" + portText)
        return false;
    if (method != "POST" || !origin)
        return true;
    const std::string lowerOrigin = Poco::toLower(*origin);
    return lowerOrigin == "http://127.0.0.1" + portText || lowerOrigin == "http://localhost" + portText;
}

std::vector<std::string> SplitRequestPath(const std::string& decodedPath)
{
    std::vector<std::string> segments;
    size_t start = 0;
    while (start <= decodedPath.size()) {
        size_t end = decodedPath.find('/', start);
        if (end == std::string::npos)
            end = decodedPath.size();
        if (end > start)
            segments.push_back(decodedPath.substr(start, end - start));
        start = end + 1;
    }
    return segments;
}

namespace {

void Refuse(Poco::Net::HTTPServerResponse& response)
{
    response.setStatusAndReason(Poco::Net::HTTPResponse::HTTP_FORBIDDEN);
    response.setContentLength(0);
    response.send();
}

// Handles an accepted request; the status and actions are answered by the caller.
void RouteRequest(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response,
                  std::vector<std::string>& segments, GenericTreeElement& actions, std::string& status)
{
    if (segments[0] == "ajax") {
        // The client has gone when its socket reads as closed (readable with
        // nothing to read); a pipelined next request reads as data.
        auto* impl = dynamic_cast<Poco::Net::HTTPServerRequestImpl*>(&request);
        if (impl) {
            Poco::Net::StreamSocket socket = impl->socket();
            HttpServer::SetClientGoneCheck([socket]() mutable {
                try {
                    if (!socket.poll(Poco::Timespan(0), Poco::Net::Socket::SELECT_READ))
                        return false;
                    char byte;
                    return socket.receiveBytes(&byte, 1, MSG_PEEK) <= 0;
                } catch (...) {
                    return true;
                }
            });
        }
        try {
            GenericTreeElement body;
            std::string operation = segments.size() > 1 ? segments[1] : "ajax";
            gHttpServer.ParsePostBody(body, operation, request, actions);
            status = gHttpServer.HandleAjaxRequest(segments, body, actions);
        } catch (...) {
            status = "Error processing HTTP ajax request: " + request.getURI();
        }
        HttpServer::SetClientGoneCheck(nullptr);
        return;
    }
    try {
        if (!HandleApplicationSpecificHttpRequest(request, response, segments, actions, status))
            status = HandleApplicationFileRequest(request, response, segments, actions);
    } catch (...) {
        status = "Error processing HTTP file request: " + request.getURI();
    }
}

}  // namespace

void HttpRequestHandler::handleRequest(Poco::Net::HTTPServerRequest& request,
                                       Poco::Net::HTTPServerResponse& response)
{
    try {
        const std::string* origin = request.has("Origin") ? &request.get("Origin") : nullptr;
        if (!IsRequestFromOwnOrigin(request.getMethod(), request.get("Host", ""), origin,
                                    gHttpServer.GetListeningPort())) {
            PrintError("refused a request for " + request.getURI() + " from host "
                       + request.get("Host", "") + (origin ? " with origin " + *origin : ""));
            Refuse(response);
            return;
        }
        response.setStatus(Poco::Net::HTTPResponse::HTTP_OK);

        std::vector<std::string> segments;
        GenericTreeElement actions(GENERIC_TREE_ARRAY);
        std::string status;
        try {
            segments = SplitRequestPath(Poco::URI(request.getURI()).getPath());
        } catch (...) {
            status = "Error processing HTTP file request: " + request.getURI();
        }
        gHttpServer.UpdateThreadCount(1);
        if (status.empty()) {
            if (segments.empty()) {
                gHttpServer.UpdateThreadCount(-1);
                return;
            }
            RouteRequest(request, response, segments, actions, status);
        }
        gHttpServer.UpdateThreadCount(-1);

        if (!status.empty() && status != "ok") {
            PrintError(status);
            AddShowErrorAction(actions, status, nullptr, false);
        }
        if (actions.GetArraySize() == 0 || response.sent())
            return;
        const std::string text = actions.GetAsJson(0);
        response.setContentType("text/html");
        response.sendBuffer(text.data(), text.size());
    } catch (...) {
        // The client went away or the reply could not be written; the
        // server and its other requests carry on.
    }
}
