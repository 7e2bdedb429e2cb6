// HttpConnections.cpp
//
// Deadlines for reading requests, watched by one thread, and the connection
// that runs the library's HTTP connection loop under them. Shutting only the
// reading side down lets the handler still answer a late body with an error.
#include "app/HttpConnections.h"

#include <Poco/Exception.h>
#include <Poco/Net/HTTPServerConnection.h>
#include <Poco/Net/TCPServerConnection.h>

#include <algorithm>

namespace {

using Clock = ConnectionDeadlines::Clock;

// The connection served by this worker thread, for the request handler.
struct CurrentConnection {
    ConnectionDeadlines* deadlines = nullptr;
    ConnectionDeadlines::Id id = 0;
};
thread_local CurrentConnection tConnection;

void ShutdownQuietly(Poco::Net::StreamSocket& socket, bool readingOnly)
{
    try {
        if (readingOnly)
            socket.shutdownReceive();
        else
            socket.shutdown();
    } catch (const Poco::Exception&) {
        // Already closed by the peer: nothing left to stop.
    }
}

class DeadlineHttpConnection : public Poco::Net::TCPServerConnection {
public:
    DeadlineHttpConnection(const Poco::Net::StreamSocket& socket, ConnectionDeadlines& deadlines,
                           Poco::Net::HTTPServerParams::Ptr params, Poco::Net::HTTPRequestHandlerFactory::Ptr handlers)
        : TCPServerConnection(socket), _deadlines(deadlines), _http(socket, params, handlers)
    {}

    void run() override
    {
        // Registered for exactly as long as the connection is served, so the
        // watch thread never touches a socket that has been closed.
        struct Registration {
            explicit Registration(ConnectionDeadlines& deadlines, const Poco::Net::StreamSocket& socket)
            {
                tConnection.deadlines = &deadlines;
                tConnection.id = deadlines.Add(socket, Clock::now() + kRequestReadDeadline);
            }
            ~Registration()
            {
                tConnection.deadlines->Remove(tConnection.id);
                tConnection = CurrentConnection();
            }
        } registration(_deadlines, socket());
        _http.run();
    }

private:
    ConnectionDeadlines& _deadlines;
    Poco::Net::HTTPServerConnection _http;
};

}  // namespace

ConnectionDeadlines::ConnectionDeadlines() : _watcher([this] { Watch(); }) {}

ConnectionDeadlines::~ConnectionDeadlines()
{
    {
        std::lock_guard<std::mutex> guard(_mutex);
        _ending = true;
    }
    _changed.notify_all();
    _watcher.join();
}

ConnectionDeadlines::Id ConnectionDeadlines::Add(const Poco::Net::StreamSocket& socket, Clock::time_point deadline)
{
    std::lock_guard<std::mutex> guard(_mutex);
    const Id id = _nextId++;
    Entry& entry = _entries[id];
    entry.socket = socket;
    entry.deadline = deadline;
    if (_aborting)
        ShutdownQuietly(entry.socket, false);
    _changed.notify_all();
    return id;
}

void ConnectionDeadlines::Remove(Id id)
{
    std::lock_guard<std::mutex> guard(_mutex);
    _entries.erase(id);
}

void ConnectionDeadlines::SetDeadline(Id id, Clock::time_point deadline)
{
    std::lock_guard<std::mutex> guard(_mutex);
    auto found = _entries.find(id);
    if (found == _entries.end())
        return;
    found->second.deadline = deadline;
    _changed.notify_all();
}

ConnectionDeadlines::Clock::time_point ConnectionDeadlines::GetDeadline(Id id)
{
    std::lock_guard<std::mutex> guard(_mutex);
    auto found = _entries.find(id);
    return found == _entries.end() ? Clock::time_point::max() : found->second.deadline;
}

void ConnectionDeadlines::AbortAll()
{
    std::lock_guard<std::mutex> guard(_mutex);
    _aborting = true;
    for (auto& item : _entries)
        ShutdownQuietly(item.second.socket, false);
}

void ConnectionDeadlines::Watch()
{
    std::unique_lock<std::mutex> lock(_mutex);
    while (!_ending) {
        const Clock::time_point now = Clock::now();
        Clock::time_point next = Clock::time_point::max();
        for (auto& item : _entries) {
            Entry& entry = item.second;
            if (entry.deadline <= now) {
                ShutdownQuietly(entry.socket, true);
                entry.deadline = Clock::time_point::max();
            } else {
                next = std::min(next, entry.deadline);
            }
        }
        if (next == Clock::time_point::max())
            _changed.wait(lock);
        else
            _changed.wait_until(lock, next);
    }
}

DeadlineHttpConnectionFactory::DeadlineHttpConnectionFactory(ConnectionDeadlines& deadlines,
                                                             Poco::Net::HTTPServerParams::Ptr params,
                                                             Poco::Net::HTTPRequestHandlerFactory::Ptr handlers)
    : _deadlines(deadlines), _params(std::move(params)), _handlers(std::move(handlers))
{}

Poco::Net::TCPServerConnection* DeadlineHttpConnectionFactory::createConnection(const Poco::Net::StreamSocket& socket)
{
    // The library takes ownership of the connection and deletes it when it ends.
    return new DeadlineHttpConnection(socket, _deadlines, _params, _handlers);
}

ConnectionDeadlines::Clock::time_point CurrentRequestDeadline()
{
    if (!tConnection.deadlines)
        return Clock::time_point::max();
    return tConnection.deadlines->GetDeadline(tConnection.id);
}

void LiftCurrentRequestDeadline()
{
    if (tConnection.deadlines)
        tConnection.deadlines->SetDeadline(tConnection.id, Clock::time_point::max());
}

void ArmDeadlineForNextRequest()
{
    // The next request may wait the idle timeout to begin, then has the
    // whole read deadline to arrive.
    if (tConnection.deadlines)
        tConnection.deadlines->SetDeadline(tConnection.id, Clock::now() + kKeepAliveIdleTimeout + kRequestReadDeadline);
}
