// HttpConnections.h
//
// The connections of the local HTTP server, each run under a deadline for
// reading its request: a watch thread shuts the reading side of a connection
// whose request (headers and body) is not in by then, so idle and trickling
// clients give their worker thread back, and Close can abort every connection.
#pragma once

#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/StreamSocket.h>
#include <Poco/Net/TCPServerConnectionFactory.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

class ConnectionDeadlines {
public:
    using Clock = std::chrono::steady_clock;
    using Id = unsigned long long;

    ConnectionDeadlines();
    ~ConnectionDeadlines();
    ConnectionDeadlines(const ConnectionDeadlines&) = delete;
    ConnectionDeadlines& operator=(const ConnectionDeadlines&) = delete;

    // Registers a connection whose current request must be read by the deadline.
    Id Add(const Poco::Net::StreamSocket& socket, Clock::time_point deadline);
    void Remove(Id id);
    // Clock::time_point::max() lifts the deadline (the request is in).
    void SetDeadline(Id id, Clock::time_point deadline);
    Clock::time_point GetDeadline(Id id);
    // Shuts every connection down, now and as it is added from here on.
    void AbortAll();

private:
    struct Entry {
        Poco::Net::StreamSocket socket;
        Clock::time_point deadline;
    };
    void Watch();

    std::mutex _mutex;
    std::condition_variable _changed;
    std::map<Id, Entry> _entries;
    Id _nextId = 1;
    bool _aborting = false;
    bool _ending = false;
    std::thread _watcher;
};

// Makes each accepted connection an HTTP connection registered with the
// deadlines; the library runs it on a worker thread of the server's pool.
class DeadlineHttpConnectionFactory : public Poco::Net::TCPServerConnectionFactory {
public:
    DeadlineHttpConnectionFactory(ConnectionDeadlines& deadlines, Poco::Net::HTTPServerParams::Ptr params,
                                  Poco::Net::HTTPRequestHandlerFactory::Ptr handlers);
    Poco::Net::TCPServerConnection* createConnection(const Poco::Net::StreamSocket& socket) override;

private:
    ConnectionDeadlines& _deadlines;
    Poco::Net::HTTPServerParams::Ptr _params;
    Poco::Net::HTTPRequestHandlerFactory::Ptr _handlers;
};

// Limits of a request, shared with the request handler and the tests' figures.
constexpr std::chrono::milliseconds kRequestReadDeadline{5000};
constexpr std::chrono::milliseconds kKeepAliveIdleTimeout{2000};

// For the request handler, on the connection's worker thread: the deadline
// of the request being handled (max() when none is set on this thread)...
ConnectionDeadlines::Clock::time_point CurrentRequestDeadline();
// ...lifted once the body is in, so a long operation is not cut off...
void LiftCurrentRequestDeadline();
// ...and set again for the next request on the connection after the reply.
void ArmDeadlineForNextRequest();
