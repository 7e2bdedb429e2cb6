// TestOperations.cpp
//
// The test build's operations. "TestSlowOperation" reports the progress text
// of its request's "message", then works in 10 ms steps for "milliseconds"
// unless canceled; "TestRecordOrder" answers with its place in the sequence
// of operations run since start-up; "TestCancelOn" arms the cancel trigger
// described below.
#include "app/TestOperations.h"

#include "ajax/AjaxDispatcher.h"
#include "app/AjaxActions.h"
#include "app/HttpServer.h"
#include "util/ApplicationServices.h"
#include "util/GenericTreeElement.h"
#include "util/Log.h"

#include <atomic>
#include <filesystem>
#include <mutex>

namespace {

std::atomic<long long> gOperationsRun{0};

// Raises the cancel of the running operation, as a client's
// "CancelCurrentOperation" does, at a chosen point of an export: the first
// cancel check after a progress message was shown, or after the hidden part
// file of a destination appeared beside it; or checksAfter checks later. A
// client's cancel races the operation; this one lands at the same place on
// every run. Armed until the next arming, and fires once.
class CancelTrigger {
public:
    // An empty progress message and destination disarm it. Whether the
    // trigger it replaces had fired.
    bool Arm(const std::string& progressMessage, const std::string& destination, long long checksAfter)
    {
        std::lock_guard<std::mutex> guard(_mutex);
        const bool fired = _fired;
        _progressMessage = progressMessage;
        _destination = destination;
        _checksLeft = checksAfter;
        _conditionMet = false;
        _fired = false;
        return fired;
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
            if (_fired || (_progressMessage.empty() && _destination.empty()))
                return;
            if (!_conditionMet && !_destination.empty())
                _conditionMet = PartFileExists(_destination);
            if (!_conditionMet || _checksLeft-- > 0)
                return;
            _fired = true;
        }
        GenericTreeElement request;
        GenericTreeElement actions(GENERIC_TREE_ARRAY);
        gHttpServer.HandleAjaxRequest({"ajax", "CancelCurrentOperation", "0"}, request, actions);
    }

private:
    // AtomicOutputFile's temporary name: ".<name>.<random>.part" beside it.
    static bool PartFileExists(const std::string& destination)
    {
        namespace fs = std::filesystem;
        const fs::path path(destination);
        const std::string prefix = "." + path.filename().string() + ".";
        std::error_code error;
        for (fs::directory_iterator entry(path.parent_path(), error); !error && entry != fs::directory_iterator();
             entry.increment(error)) {
            const std::string name = entry->path().filename().string();
            if (name.size() > prefix.size() + 5 && name.compare(0, prefix.size(), prefix) == 0 &&
                name.compare(name.size() - 5, 5, ".part") == 0)
                return true;
        }
        return false;
    }

    std::mutex _mutex;
    std::string _progressMessage;
    std::string _destination;
    long long _checksLeft = 0;
    bool _conditionMet = false;
    bool _fired = false;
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
        GenericTreeElement fired(GENERIC_TREE_BOOLEAN);
        fired.SetBoolean(gCancelTrigger.Arm(OptionalText(request, "progressMessage"),
                                            OptionalText(request, "partFileOf"), checksAfter),
                         false);
        AddAction(actions, "test-cancel-armed", "previousFired", &fired);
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
