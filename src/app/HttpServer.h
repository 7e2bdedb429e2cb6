// HttpServer.h
//
// The local HTTP server on 127.0.0.1: its state, start and stop, the AJAX
// envelope that runs operations one at a time in the client's serial order,
// progress, cancellation, and parsing request bodies.
#pragma once

#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Poco {
class ThreadPool;
}
namespace Poco {
namespace Net {
class TCPServer;
}
}  // namespace Poco
class ConnectionDeadlines;
class GenericTreeElement;

class HttpServer {
public:
    HttpServer();
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Listens on 127.0.0.1 at GetApplicationServerPort(); a failure is logged only.
    // Each request must be read within a deadline, and the worker pool is
    // large enough that idle and trickling connections leave room for
    // "Poll", "CancelCurrentOperation" and the next operation.
    void Start();
    // No new operation starts, the listener stops, connections are aborted,
    // the running operation is waited for.
    void Close();
    // The port the server listens on, 0 when it is not listening.
    int GetListeningPort();

    void UpdateThreadCount(int delta);
    // Parses the body, already read whole, as the operation's JSON request.
    void ParsePostBody(GenericTreeElement& request, std::string operation, const std::string& body,
                       GenericTreeElement& actions);
    static std::string GetMimeTypeFromExtension(const std::string& extension);

    // One AJAX request: "" or a message that becomes a "show-error" action.
    std::string HandleAjaxRequest(const std::vector<std::string>& segments, GenericTreeElement& request,
                                  GenericTreeElement& actions);
    // Waits for the serial's turn (-1 skips it) and takes the operation lock.
    bool GetActiveOperationLock(std::string operation, int serial);
    // Gives the lock back; on the thread that took it.
    void ReleaseActiveOperationLock(std::string operation);
    // Whether the calling thread holds the operation lock.
    bool ThisThreadHoldsOperationLock();
    bool IsStopping();
    // For the handler's thread: a test of whether its client has closed the
    // connection. A handler waiting for its turn gives up when it has, so
    // abandoned requests cannot hold every worker thread.
    static void SetClientGoneCheck(std::function<bool()> check);

    void SetModalProgressMessage(std::string operation, const std::string& message);
    void SetModalProgressPercentComplete(std::string operation, int percent);
    bool IsOperationCanceled();

private:
    // Wakes every handler waiting for its turn or for the lock: the count
    // advanced, the lock was released or the server is stopping.
    void WakeWaiters();
    // Waits until WakeWaiters is called after the given generation, or the timeout.
    void WaitForWake(unsigned long long seenGeneration, int milliseconds);
    unsigned long long CurrentWakeGeneration();
    int ReadNextSerial();

    // Declared so that the server is destroyed first, then the pool (joining
    // its threads), then the deadlines the connections use.
    std::unique_ptr<ConnectionDeadlines> _deadlines;
    std::unique_ptr<Poco::ThreadPool> _threadPool;
    std::unique_ptr<Poco::Net::TCPServer> _server;
    std::atomic<int> _listeningPort{0};  // written by Close while handlers read it
    std::string _activeOperation;
    std::thread::id _activeOperationOwner;  // the thread that holds the lock
    std::timed_mutex _activeOperationMutex;
    std::mutex _activeOperationNameMutex;
    std::atomic<bool> _operationCanceled{false};  // read by long steps without the mutex
    std::mutex _operationCanceledMutex;
    std::string _modalProgressOperation;
    std::string _modalProgressMessage;
    int _modalProgressPercentComplete = 0;
    std::mutex _modalProgressMutex;
    int _handlerThreadCount = 0;
    std::mutex _handlerThreadCountMutex;
    int _nextAjaxSerialNumberToProcess = 0;
    std::mutex _nextAjaxSerialNumberMutex;
    bool _stopping = false;
    std::mutex _stoppingMutex;
    unsigned long long _wakeGeneration = 0;
    std::mutex _wakeMutex;
    std::condition_variable _wakeCondition;
};

extern HttpServer gHttpServer;

// The cancel flag of the running operation, for long steps to check.
bool IsOperationCanceled();
// gHttpServer.ThisThreadHoldsOperationLock(), as a plain function for the
// database layer's lock check (SetOperationLockCheck).
bool ThisThreadHoldsOperationLock();
