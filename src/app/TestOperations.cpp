// TestOperations.cpp
//
// The test build's operations. "TestSlowOperation" reports the progress text
// of its request's "message", then works in 10 ms steps for "milliseconds"
// unless canceled; "TestRecordOrder" answers with its place in the sequence
// of operations run since start-up; "TestCancelOn" arms the cancel trigger
// described below, or with "kill" true, the same trigger to end the server;
// its reply tells what became of the trigger it replaces.
#include "app/TestOperations.h"

#include "ajax/AjaxDispatcher.h"
#include "app/AjaxActions.h"
#include "app/HttpServer.h"
#include "util/ApplicationServices.h"
#include "util/GenericTreeElement.h"
#include "util/Log.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <unistd.h>

namespace {

std::atomic<long long> gOperationsRun{0};

// Raises the cancel of the running operation, as a client's
// "CancelCurrentOperation" does, at a chosen point of an export: the first
// cancel check after a progress message was shown, or after the new file of
// a destination was opened; or checksAfter checks later. A client's cancel
// races the operation; this one lands at the same place on every run. Armed
// to kill, it ends the server there with SIGKILL instead, as a crash would.
// Armed until the next arming, and fires once.
class CancelTrigger {
public:
    // What became of a trigger: whether it fired, and how many cancel checks
    // it saw after its point was reached (the one it fired at included).
    struct Run {
        bool fired = false;
        long long checks = 0;
    };

    // An empty progress message and destination disarm it. What became of
    // the trigger it replaces.
    Run Arm(const std::string& progressMessage, const std::string& destination, long long checksAfter, bool kill)
    {
        std::lock_guard<std::mutex> guard(_mutex);
        const Run replaced = _run;
        _progressMessage = progressMessage;
        _destination = destination;
        _checksAfter = checksAfter;
        _kill = kill;
        _conditionMet = false;
        _run = Run();
        return replaced;
    }

    void OnProgress(const std::string& message)
    {
        std::lock_guard<std::mutex> guard(_mutex);
        if (!_progressMessage.empty() && message == _progressMessage)
            _conditionMet = true;
    }

    void OnCancelCheck()
    {
        {
            std::lock_guard<std::mutex> guard(_mutex);
            if (_run.fired || (_progressMessage.empty() && _destination.empty()))
                return;
            if (!_conditionMet && !_destination.empty())
                _conditionMet = NewFileIsOpen(_destination);
            if (!_conditionMet || ++_run.checks <= _checksAfter)
                return;
            _run.fired = true;
            if (_kill)
                ::kill(::getpid(), SIGKILL);
        }
        GenericTreeElement request;
        GenericTreeElement actions(GENERIC_TREE_ARRAY);
        gHttpServer.HandleAjaxRequest({"ajax", "CancelCurrentOperation", "0"}, request, actions);
    }

private:
    // Whether this process holds a file open in the destination's folder
    // other than the destination itself: AtomicOutputFile's new file,
    // unnamed ("<folder>/#<inode> (deleted)") or hidden beside it.
    static bool NewFileIsOpen(const std::string& destination)
    {
        namespace fs = std::filesystem;
        char folder[PATH_MAX];
        if (!::realpath(fs::path(destination).parent_path().c_str(), folder))
            return false;
        const std::string prefix = std::string(folder) + "/";
        const std::string replaced = prefix + fs::path(destination).filename().string();
        std::error_code error;
        for (fs::directory_iterator entry("/proc/self/fd", error); !error && entry != fs::directory_iterator();
             entry.increment(error)) {
            std::error_code unreadable;
            const std::string target = fs::read_symlink(entry->path(), unreadable).string();
            if (!unreadable && target.compare(0, prefix.size(), prefix) == 0 && target != replaced)
                return true;
        }
        return false;
    }

    std::mutex _mutex;
    std::string _progressMessage;
    std::string _destination;
    long long _checksAfter = 0;
    bool _kill = false;
    bool _conditionMet = false;
    Run _run;
};

CancelTrigger gCancelTrigger;

// The application's services with the trigger watching the progress
// messages and cancel checks that the lower layers send through them.
class CancelTriggerServices : public ApplicationServices {
public:
    explicit CancelTriggerServices(ApplicationServices& frame) : _frame(frame) {}
    std::string DataFolderPath() override { return _frame.DataFolderPath(); }
    std::string ResourceFilePath(const std::string& name) override { return _frame.ResourceFilePath(name); }
    void SetProgressMessage(const std::string& operation, const std::string& message) override
    {
        _frame.SetProgressMessage(operation, message);
        gCancelTrigger.OnProgress(message);
    }
    bool IsOperationCanceled() override
    {
        gCancelTrigger.OnCancelCheck();
        return _frame.IsOperationCanceled();
    }

private:
    ApplicationServices& _frame;
};

std::string OptionalText(GenericTreeElement& request, const char* key)
{
    return !request.IsNull() && request.HasObjectProperty(key) ? request.O(key).GetAsString(false) : "";
}

}  // namespace

bool HandleTestOperation(const std::string& operation, GenericTreeElement& request, GenericTreeElement& actions)
{
    if (operation == "TestRecordOrder") {
        GenericTreeElement sequence(GENERIC_TREE_INTEGER);
        sequence.SetInteger(++gOperationsRun, false);
        AddAction(actions, "test-order", "sequence", &sequence);
        return true;
    }
    if (operation == "TestSlowOperation") {
        ++gOperationsRun;
        long long milliseconds = 0;
        std::string message = "Working ...";
        if (!request.IsNull() && request.HasObjectProperty("milliseconds"))
            milliseconds = request.O("milliseconds").GetAsInteger();
        if (!request.IsNull() && request.HasObjectProperty("message"))
            message = request.O("message").GetAsString(false);
        gHttpServer.SetModalProgressMessage("Test", message);
        bool canceled = false;
        for (long long waited = 0; waited < milliseconds; waited += 10) {
            if (IsOperationCanceled()) {
                canceled = true;
                break;
            }
            my_sleep(10);
        }
        GenericTreeElement canceledValue(GENERIC_TREE_BOOLEAN);
        canceledValue.SetBoolean(canceled || IsOperationCanceled(), false);
        AddAction(actions, "test-slow-done", "canceled", &canceledValue);
        return true;
    }
    if (operation == "TestCancelOn") {
        ++gOperationsRun;
        long long checksAfter = 0;
        if (!request.IsNull() && request.HasObjectProperty("checksAfter"))
            checksAfter = request.O("checksAfter").GetAsInteger();
        const bool kill = !request.IsNull() && request.HasObjectProperty("kill") && request.O("kill").GetAsBoolean();
        const CancelTrigger::Run previous = gCancelTrigger.Arm(OptionalText(request, "progressMessage"),
                                                               OptionalText(request, "newFileOf"), checksAfter, kill);
        GenericTreeElement fired(GENERIC_TREE_BOOLEAN);
        fired.SetBoolean(previous.fired, false);
        GenericTreeElement checks(GENERIC_TREE_INTEGER);
        checks.SetInteger(previous.checks, false);
        AddAction(actions, "test-cancel-armed", "previousFired", &fired, "previousChecks", &checks);
        return true;
    }
    if (operation == "TestThrow")
        throw std::runtime_error("TestThrow always fails");
    return false;
}

void InstallTestOperations()
{
    SetExtraAjaxOperationHandler(HandleTestOperation);
    // The frame registered its services while the static objects were made.
    static CancelTriggerServices services(GetApplicationServices());
    SetApplicationServices(&services);
}
