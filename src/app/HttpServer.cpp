// HttpServer.cpp
//
// Starting and stopping the HTTP server on 127.0.0.1 (the library's server
// loop over our own connections, pool and limits), the handler thread count,
// parsing an AJAX request's JSON body, and the MIME table.
#include "app/HttpServer.h"

#include "app/AjaxActions.h"
#include "app/ApplicationHooks.h"
#include "app/HttpConnections.h"
#include "app/HttpRequestHandler.h"
#include "app/RequestBody.h"
#include "app/ZorvanApplication.h"
#include "util/GenericTreeElement.h"
#include "util/Log.h"
#include "util/TextHelpers.h"

#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/SocketImpl.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/TCPServer.h>
#include <Poco/ThreadPool.h>

#include <chrono>
#include <map>

HttpServer::HttpServer() = default;

HttpServer::~HttpServer() = default;

namespace {

// Room for a browser's connections and for many held by a misbehaving page:
// a held connection gives its thread back within the read deadline or the
// keep-alive idle timeout, and until then the others still find a thread.
constexpr int kMaxWorkerThreads = 512;
constexpr int kMaxQueuedConnections = 1024;

Poco::Timespan TimespanOf(std::chrono::milliseconds duration)
{
    return Poco::Timespan(static_cast<Poco::Timespan::TimeDiff>(duration.count()) * 1000);
}

}  // namespace

void HttpServer::Start()
{
    HandleApplicationHttpServerStarting();
    try {
        Poco::Net::HTTPServerParams::Ptr params(new Poco::Net::HTTPServerParams);
        // The whole request is bounded by the connection's deadline; this is
        // the bound of a single read or write, the same for simplicity.
        params->setTimeout(TimespanOf(kRequestReadDeadline));
        params->setKeepAlive(true);
        params->setKeepAliveTimeout(TimespanOf(kKeepAliveIdleTimeout));
        params->setMaxThreads(kMaxWorkerThreads);
        params->setMaxQueued(kMaxQueuedConnections);

        const Poco::UInt16 port = static_cast<Poco::UInt16>(GetApplicationServerPort());
        Poco::Net::ServerSocket socket;
        // Address reuse lets a restarted server take its port back from
        // TIME_WAIT; port reuse stays off so a port held by another process
        // is reported busy rather than shared.
        socket.bind(Poco::Net::SocketAddress("127.0.0.1", port), true, false);
        socket.listen(64);
        _listeningPort = socket.address().port();

        if (!_deadlines)
            _deadlines = std::make_unique<ConnectionDeadlines>();
        if (!_threadPool)
            _threadPool = std::make_unique<Poco::ThreadPool>(2, kMaxWorkerThreads);
        Poco::Net::HTTPRequestHandlerFactory::Ptr handlers(new HttpRequestHandlerFactory);
        Poco::Net::TCPServerConnectionFactory::Ptr connections(
            new DeadlineHttpConnectionFactory(*_deadlines, params, handlers));
        _server = std::make_unique<Poco::Net::TCPServer>(connections, *_threadPool, socket, params);
        _server->start();
        PrintMessage("Listening on port " + std::to_string(_listeningPort) + ".", kPrintTimePrefix);
    } catch (const Poco::Exception& e) {
        _server.reset();
        _listeningPort = 0;
        PrintMessage("HttpServer::Start() " + e.displayText(), kPrintTimePrefix);
        HandleApplicationHttpServerStartFailed();
    } catch (const std::exception& e) {
        _server.reset();
        _listeningPort = 0;
        PrintMessage(std::string("HttpServer::Start() ") + e.what(), kPrintTimePrefix);
        HandleApplicationHttpServerStartFailed();
    }
}

void HttpServer::Close()
{
    {
        std::lock_guard<std::mutex> guard(_stoppingMutex);
        _stopping = true;
    }
    WakeWaiters();
    if (_server) {
        // The accepting thread looks for connections every 250 ms; shutting
        // the listening socket down wakes it at once, so the server ends
        // promptly after its parent.
        try {
            _server->socket().impl()->shutdown();
        } catch (const Poco::Exception&) {
        }
        _server->stop();
    }
    if (_deadlines)
        _deadlines->AbortAll();
    {
        std::lock_guard<std::timed_mutex> operation(_activeOperationMutex);
        _server.reset();
        _listeningPort = 0;
    }
    int count = 0;
    {
        std::lock_guard<std::mutex> guard(_handlerThreadCountMutex);
        count = _handlerThreadCount;
    }
    PrintMessage("HTTP handler threads running at termination: " + std::to_string(count), kPrintTimePrefix);
}

int HttpServer::GetListeningPort()
{
    return _listeningPort;
}

void HttpServer::UpdateThreadCount(int delta)
{
    std::lock_guard<std::mutex> guard(_handlerThreadCountMutex);
    _handlerThreadCount += delta;
}

void HttpServer::ParsePostBody(GenericTreeElement& request, std::string operation, const std::string& body,
                               GenericTreeElement& actions)
{
    if (body.empty())
        return;
    request.ParseJsonStringToObject(body);
    if (!request.IsNull())
        return;
    // Only the start of the text is quoted: enough to recognise it, while a
    // large body cannot fill the log or the reply.
    std::string message = "HttpServer::ParsePostBody() " + operation +
        " got invalid json text: " + Utf8Prefix(body, kQuotedInvalidBodyBytes);
    PrintError(message);
    AddShowErrorAction(actions, message, nullptr, true);
}

std::string HttpServer::GetMimeTypeFromExtension(const std::string& extension)
{
    static const std::map<std::string, std::string> kMimeTypes = {
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},
        {"svg", "image/svg+xml"},
        {"ico", "image/x-icon"},
        {"cur", "image/x-icon"},
        {"ttf", "application/x-font-ttf"},
        {"woff", "font/woff"},
        {"woff2", "font/woff2"},
        {"pdf", "application/pdf"},
        {"htm", "text/html"},
        {"html", "text/html"},
        {"js", "application/javascript"},
        {"css", "text/css"},
        {"xml", "application/xml"},
        {"kml", "application/vnd.google-earth.kml+xml"},
        {"json", "application/json"},
        {"map", "application/text"},
        {"less", "application/text"},
    };
    auto found = kMimeTypes.find(extension);
    return found == kMimeTypes.end() ? "application/octet-stream" : found->second;
}
