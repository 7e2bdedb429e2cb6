// HttpRequestHandler.cpp
//
// One HTTP request on a worker thread. Replies carry their errors as
// "show-error" actions with status 200, except refusals, which get a fixed
// body that echoes nothing and close the connection before anything runs:
// a foreign host or origin (403), repeated Host or Origin headers (400), a
// method other than POST for an operation (405), a body over the cap (413),
// short (400) or late (408). Otherwise any web page in the user's browser
// could drive the operations.
#include "app/HttpRequestHandler.h"

#include "app/AjaxActions.h"
#include "app/ApplicationHooks.h"
#include "app/HttpConnections.h"
#include "app/HttpServer.h"
#include "app/RequestBody.h"
#include "util/GenericTreeElement.h"
#include "util/Log.h"
#include "util/TextHelpers.h"

#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerRequestImpl.h>
#include <Poco/Net/StreamSocket.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/String.h>
#include <Poco/URI.h>

#include <sys/socket.h>

Poco::Net::HTTPRequestHandler* HttpRequestHandlerFactory::createRequestHandler(const Poco::Net::HTTPServerRequest&)
{
    // The library takes ownership of the handler and deletes it after the request.
    return new HttpRequestHandler;
}

namespace {

// "127.0.0.1:<port>" or "localhost:<port>", in any case.
bool IsOwnAuthority(const std::string& hostAndPort, int port)
{
    const std::string portText = ":" + std::to_string(port);
    const std::string lower = Poco::toLower(hostAndPort);
    return lower == "127.0.0.1" + portText || lower == "localhost" + portText;
}

}  // namespace

bool IsRequestFromOwnOrigin(const std::string& method, const std::string& host, const std::string* origin, int port)
{
    if (!IsOwnAuthority(host, port))
        return false;
    if (method != "POST" || !origin)
        return true;
    const std::string lowerOrigin = Poco::toLower(*origin);
    return lowerOrigin.compare(0, 7, "http://") == 0 && IsOwnAuthority(lowerOrigin.substr(7), port);
}

bool IsOwnRequestTarget(const std::string& target, int port)
{
    if (!target.empty() && target[0] == '/')
        return true;
    try {
        const Poco::URI uri(target);
        return Poco::toLower(uri.getScheme()) == "http" && uri.getUserInfo().empty() &&
            IsOwnAuthority(uri.getHost() + ":" + std::to_string(uri.getPort()), port);
    } catch (const Poco::Exception&) {
        return false;
    }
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

using HTTPStatus = Poco::Net::HTTPResponse::HTTPStatus;

// A fixed reply naming only the status; the connection is closed after it,
// since what else the client sent on it cannot be trusted to be in step.
void Refuse(Poco::Net::HTTPServerResponse& response, HTTPStatus status)
{
    response.setStatusAndReason(status);
    if (status == HTTPStatus::HTTP_METHOD_NOT_ALLOWED)
        response.set("Allow", "POST");
    response.setKeepAlive(false);
    const std::string text = Poco::Net::HTTPResponse::getReasonForStatus(status) + "\n";
    response.setContentType("text/plain");
    response.sendBuffer(text.data(), text.size());
}

size_t CountHeader(const Poco::Net::HTTPServerRequest& request, const std::string& name)
{
    size_t count = 0;
    for (const auto& header : request)
        if (Poco::icompare(header.first, name) == 0)
            ++count;
    return count;
}

bool IsAjaxPath(const std::vector<std::string>& segments)
{
    return !segments.empty() && segments[0] == "ajax";
}

// HTTP_OK when the request may be handled, else the status to refuse it with.
HTTPStatus RefusalFor(const Poco::Net::HTTPServerRequest& request, const std::vector<std::string>& segments, int port)
{
    // With two of either header, which one a check reads is a guess.
    if (CountHeader(request, "Host") > 1 || CountHeader(request, "Origin") > 1)
        return HTTPStatus::HTTP_BAD_REQUEST;
    const std::string* origin = request.has("Origin") ? &request.get("Origin") : nullptr;
    if (!IsOwnRequestTarget(request.getURI(), port) ||
        !IsRequestFromOwnOrigin(request.getMethod(), request.get("Host", ""), origin, port))
        return HTTPStatus::HTTP_FORBIDDEN;
    if (!IsAjaxPath(segments))
        return HTTPStatus::HTTP_OK;
    // The front end only ever POSTs: other methods are what foreign pages
    // can send without asking (links, images, preflights).
    if (request.getMethod() != Poco::Net::HTTPRequest::HTTP_POST)
        return HTTPStatus::HTTP_METHOD_NOT_ALLOWED;
    if (request.hasContentLength() && request.getContentLength64() > kMaxRequestBodyBytes)
        return HTTPStatus::HTTP_REQUEST_ENTITY_TOO_LARGE;
    return HTTPStatus::HTTP_OK;
}

// A log line about a refused request, quoting little of what it sent.
std::string RefusalLogLine(const Poco::Net::HTTPServerRequest& request, HTTPStatus status)
{
    const std::string* origin = request.has("Origin") ? &request.get("Origin") : nullptr;
    return "refused a request (" + std::to_string(static_cast<int>(status)) + ") " +
        Utf8Prefix(request.getMethod(), 16) + " " + Utf8Prefix(request.getURI(), 200) + " from host " +
        Utf8Prefix(request.get("Host", ""), 100) + (origin ? " with origin " + Utf8Prefix(*origin, 100) : "");
}

// Handles an accepted request; the status and actions are answered by the caller.
void RouteRequest(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response,
                  std::vector<std::string>& segments, const std::string& body, GenericTreeElement& actions,
                  std::string& status)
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
            GenericTreeElement parsed;
            std::string operation = segments.size() > 1 ? segments[1] : "ajax";
            gHttpServer.ParsePostBody(parsed, operation, body, actions);
            status = gHttpServer.HandleAjaxRequest(segments, parsed, actions);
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

// Sets the connection's deadline for its next request when the reply is done.
struct ArmNextRequestDeadline {
    ~ArmNextRequestDeadline() { ArmDeadlineForNextRequest(); }
};

}  // namespace

void HttpRequestHandler::handleRequest(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response)
{
    try {
        // Every reply, files included, is taken as the type it declares.
        response.set("X-Content-Type-Options", "nosniff");
        const auto deadline = CurrentRequestDeadline();

        std::vector<std::string> segments;
        std::string status;
        try {
            segments = SplitRequestPath(Poco::URI(request.getURI()).getPath());
        } catch (...) {
            status = "Error processing HTTP file request: " + request.getURI();
        }
        HTTPStatus refusal = RefusalFor(request, segments, gHttpServer.GetListeningPort());
        std::string body;
        if (refusal == HTTPStatus::HTTP_OK && status.empty() && IsAjaxPath(segments))
            refusal = ReadRequestBody(request, deadline, body);
        if (refusal != HTTPStatus::HTTP_OK) {
            PrintError(RefusalLogLine(request, refusal));
            Refuse(response, refusal);
            return;
        }
        // The request is in: the operation and the reply are not cut off.
        LiftCurrentRequestDeadline();
        ArmNextRequestDeadline armNext;
        response.setStatus(Poco::Net::HTTPResponse::HTTP_OK);

        GenericTreeElement actions(GENERIC_TREE_ARRAY);
        gHttpServer.UpdateThreadCount(1);
        if (status.empty()) {
            if (segments.empty()) {
                gHttpServer.UpdateThreadCount(-1);
                return;
            }
            RouteRequest(request, response, segments, body, actions, status);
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
