// RunningServer.h
//
// Black-box testing of the built server: ServerProcess makes a temporary
// shared root, starts the bundle's binary on a free 127.0.0.1 port (set by
// the shared default data folder's "port.txt"), talks HTTP and AJAX to it and
// stops it. RunningServer is the gtest fixture that runs one per test.
#pragma once

#include "support/TempFolder.h"
#include "util/GenericTreeElement.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

struct HttpReply {
    int status = 0;  // 0 when no reply came (connection closed or refused)
    std::string body;
    std::map<std::string, std::string> headers;
    std::string Header(const std::string& name) const;
};

class ServerProcess {
public:
    // A fresh temporary shared root; nothing is started yet.
    ServerProcess();
    // Stops the server if it runs and removes the temporary root.
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // The release binary, or the test build with the test-only operations.
    static std::string ReleaseBinary();
    static std::string TestOperationsBinary();

    std::string SharedRoot() const { return _root; }
    // "<root>/Invora 2024 Data", the shared default data folder.
    std::string SharedDataFolder() const;
    int Port() const { return _port; }
    pid_t Pid() const { return _pid; }

    // Copies the bundle's initial data into the shared default data folder
    // and writes a free port into its "port.txt".
    void PrepareSharedDataFolder();
    // Picks a free loopback port and writes it into "port.txt".
    int WriteFreePort();
    // Copies the built bundle into the root (to change its folders without
    // touching the shared build) and returns the copy's binary of that name.
    std::string CopyBundle(const std::string& binary);
    void WriteFile(const std::string& path, const std::string& text);
    std::string ReadFile(const std::string& path) const;

    // Starts the binary with INVORA_SHARED_FOLDER set to the root; the
    // console (output before capture) goes to "<root>/console.txt". With
    // throughIntermediate the server's parent is a helper process that
    // KillIntermediateParent ends (the test process becomes the subreaper).
    void Launch(const std::string& binary, bool throughIntermediate = false);
    // Launch, then wait until the server answers and its start-up has
    // finished; false on timeout or exit.
    bool Start(const std::string& binary = ReleaseBinary());
    bool WaitUntilAnswering(int timeoutMilliseconds = 15000);

    // Waits for the process to end by itself; its exit status, or -1 for a
    // signal or when it did not end within the timeout (it is then killed).
    int WaitForExit(int timeoutMilliseconds, double* seconds = nullptr);
    // SIGTERM, then WaitForExit.
    int Stop();
    void KillIntermediateParent();
    bool IsRunning();

    // Output before capture, and the captured standard output.
    std::string Console() const;
    // What the console got since the last Launch.
    std::string ConsoleSinceLaunch() const;
    std::string CapturedLog() const;

    HttpReply Request(const std::string& method, const std::string& path, const std::string& body = "",
                      const std::map<std::string, std::string>& headers = {});
    // Sends raw bytes and returns whatever comes back before the server
    // closes the connection or the timeout passes.
    std::string SendRaw(const std::string& bytes, int timeoutMilliseconds = 2000);

    // POSTs the body to /ajax/<operation>/<next serial> and parses the reply.
    GenericTreeElement Ajax(const std::string& operation, const std::string& body = "{ }");
    // The same with an explicit serial (no change to the running count).
    GenericTreeElement AjaxWithSerial(const std::string& operation, int serial, const std::string& body = "{ }");
    std::string AjaxText(const std::string& operation, int serial, const std::string& body);
    void SetNextSerial(int serial) { _serial = serial - 1; }

private:
    enum class Listening { yes, portBusy, no };
    Listening WaitForListening(int timeoutMilliseconds, bool untilStartedUp);

    TempFolder _rootFolder;  // removed once the destructor has stopped the processes
    const std::string& _root = _rootFolder.path;
    size_t _consoleOffset = 0;
    int _port = 0;
    pid_t _pid = -1;
    pid_t _intermediatePid = -1;
    bool _pidIsChild = true;
    int _serial = 0;
    int _exitStatus = -1;
};

// The action names of a parsed reply, in order.
std::vector<std::string> ActionNames(const GenericTreeElement& actions);
bool HasAction(const GenericTreeElement& actions, const std::string& name);
// The first action with that name; a null element when there is none.
GenericTreeElement FindAction(const GenericTreeElement& actions, const std::string& name);

// The fixture: a server of the release build started before each test.
class RunningServer : public ::testing::Test {
protected:
    void SetUp() override;
    virtual std::string Binary() { return ServerProcess::ReleaseBinary(); }
    GenericTreeElement Ajax(const std::string& operation, const std::string& body = "{ }")
    {
        return server.Ajax(operation, body);
    }
    ServerProcess server;
};

// The same with the test build's operations.
class RunningTestServer : public RunningServer {
protected:
    std::string Binary() override { return ServerProcess::TestOperationsBinary(); }
};
