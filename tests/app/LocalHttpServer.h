// LocalHttpServer.h
//
// A plain-HTTP server on a free 127.0.0.1 port for download tests: each path
// answers with a fixed status, body and headers, and every request's target
// and User-Agent are recorded.
#pragma once

#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPServer.h>
#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/URI.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class LocalHttpServer {
public:
    struct Reply {
        int status = 200;
        std::string body;
        std::map<std::string, std::string> headers;
    };
    struct Seen {
        std::string target;  // the request line's target as sent
        std::string path;
        std::string query;
        std::string userAgent;
    };

    // _socket is declared before _server, so it is already bound when the server is built on it.
    // Poco's server takes ownership of the factory and params passed as raw pointers.
    LocalHttpServer()
        : _socket(Poco::Net::SocketAddress("127.0.0.1", 0)),
          _server(new Factory(*this), _socket, new Poco::Net::HTTPServerParams)
    {
        _server.start();
    }
    // Aborts open connections as well as stopping the listener, so no handler still holds _owner
    // once the members go away.
    ~LocalHttpServer() { _server.stopAll(true); }

    int Port() const { return _socket.address().port(); }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(Port()) + path; }
    void Answer(const std::string& path, int status, const std::string& body,
                std::map<std::string, std::string> headers = {})
    {
        std::lock_guard<std::mutex> guard(_mutex);
        // Keyed by path alone, so a second call for the same path replaces the first, and the
        // query never matters.
        _replies[path] = Reply{status, body, std::move(headers)};
    }
    std::vector<Seen> Requests()
    {
        std::lock_guard<std::mutex> guard(_mutex);
        // Returns a copy taken under the lock, so the caller can read it while handlers keep
        // appending.
        return _seen;
    }

private:
    class Handler : public Poco::Net::HTTPRequestHandler {
    public:
        explicit Handler(LocalHttpServer& owner) : _owner(owner) {}
        void handleRequest(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response) override
        {
            Poco::URI uri(request.getURI());
            // Any path that has no registered reply gets this 404.
            Reply reply{404, "not here", {}};
            {
                std::lock_guard<std::mutex> guard(_owner._mutex);
                // The request is recorded before the lookup, so unanswered requests are listed
                // too. A missing User-Agent is recorded as "".
                _owner._seen.push_back(
                    Seen{request.getURI(), uri.getPath(), uri.getQuery(), request.get("User-Agent", "")});
                auto found = _owner._replies.find(uri.getPath());
                // The reply is copied while the lock is held, so an Answer call made mid-send
                // cannot change it.
                if (found != _owner._replies.end())
                    reply = found->second;
            }
            response.setStatus(static_cast<Poco::Net::HTTPResponse::HTTPStatus>(reply.status));
            for (const auto& header : reply.headers)
                response.set(header.first, header.second);
            // The length is set explicitly so the client knows where the body ends.
            response.setContentLength(static_cast<std::streamsize>(reply.body.size()));
            response.send() << reply.body;
        }

    private:
        LocalHttpServer& _owner;
    };
    class Factory : public Poco::Net::HTTPRequestHandlerFactory {
    public:
        explicit Factory(LocalHttpServer& owner) : _owner(owner) {}
        Poco::Net::HTTPRequestHandler* createRequestHandler(const Poco::Net::HTTPServerRequest&) override
        {
            // Each request gets a fresh handler, which Poco deletes once the request is done.
            return new Handler(_owner);
        }

    private:
        LocalHttpServer& _owner;
    };

    // Guards _replies and _seen, which the test thread and the handler threads both touch.
    std::mutex _mutex;
    std::map<std::string, Reply> _replies;
    std::vector<Seen> _seen;
    Poco::Net::ServerSocket _socket;
    Poco::Net::HTTPServer _server;
};
