// ServerMain.cpp
//
// The server process's entry: start-up, output capture, then the watch that
// ends the server when the process that started it has ended (or on SIGTERM
// or SIGINT), and shutdown. The exit status is 0 on every path.
#include "app/HttpServer.h"
#include "app/ZorvanApplication.h"
#include "database/OperationLockCheck.h"
#include "util/Log.h"

#ifdef INVORA_TEST_OPERATIONS
#include "app/TestOperations.h"
#endif

#include <atomic>
#include <csignal>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::atomic<bool> timeToQuit{false};
volatile std::sig_atomic_t quitSignalReceived = 0;
// The process that started the server, taken first thing in main: a parent
// that ended during start-up would otherwise never be noticed.
long parentPid = 0;

std::vector<std::string> gMainArgsKeys;
std::vector<std::string> gMainArgsValues;

void OnQuitSignal(int)
{
    quitSignalReceived = 1;
}

// One tick of the parent watch. An orphan is handed to the nearest subreaper,
// whose id may be anything, so any change of the parent from the one that
// started the server means the parent has ended.
void TickServer()
{
    my_sleep(100);
    if (quitSignalReceived || static_cast<long>(getppid()) != parentPid)
        timeToQuit = true;
}

std::string CurrentDirectory()
{
    std::vector<char> buffer(4096);
    return getcwd(buffer.data(), buffer.size()) ? std::string(buffer.data()) : std::string();
}

}  // namespace

int main()
{
    parentPid = static_cast<long>(getppid());
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGTERM, OnQuitSignal);
    std::signal(SIGINT, OnQuitSignal);
#ifdef INVORA_TEST_OPERATIONS
    InstallTestOperations();
#endif
#if !defined(NDEBUG) || defined(INVORA_TEST_OPERATIONS)
    // Checked builds, and the server the black-box tests drive, stop at a
    // statement run on the main database outside the operation lock.
    SetOperationLockCheck(ThisThreadHoldsOperationLock);
#endif
    PrintMessage("Invora server starting in directory " + CurrentDirectory(), kPrintTimePrefix);
    std::string status = gZorvanApplication.Initialize(gMainArgsKeys, gMainArgsValues, true);
    PrintMessage(status, kPrintTimePrefix);
    if (status != "ok") {
        // Start-up can fail after the server began listening; stop it so the
        // process does not end with handler threads still running.
        gHttpServer.Close();
        return 0;
    }

    CaptureOutput();
    while (!timeToQuit)
        TickServer();
    gZorvanApplication.Close();
    UncaptureOutput();
    return 0;
}
