// AjaxEnvelope.cpp
//
// Runs AJAX operations one at a time in the client's serial order, with
// "Poll" and "CancelCurrentOperation" answered beside the running operation.
// Handlers waiting for their turn or for the lock sleep on a condition
// variable that is signalled when the count advances, the lock is released
// or the server stops, so a queued operation starts as soon as it may.
#include "app/HttpServer.h"

#include "app/AjaxActions.h"
#include "app/ApplicationHooks.h"
#include "util/GenericTreeElement.h"
#include "util/Log.h"
#include "util/NumberText.h"
#include "util/TextHelpers.h"

#include <chrono>

namespace {

// One check per server thread, set by SetClientGoneCheck. An empty function means the client never
// counts as gone.
thread_local std::function<bool()> tClientGone;

bool ClientGone()
{
    return tClientGone && tClientGone();
}

}  // namespace

// segments[1] names the operation and the last segment carries the client's serial number. Poll
// returns at once with any modal progress. Cancel sets a flag. Operations with the fast prefix
// take the lock without serial ordering. Application non-threaded operations take no lock. All
// others wait for their serial turn and for the lock. Every reply that gets past the segment check
// has at least one action, and the returned text is empty unless a serial handler throws.
std::string HttpServer::HandleAjaxRequest(const std::vector<std::string>& segments, GenericTreeElement& request,
                                          GenericTreeElement& actions)
{
    if (segments.size() < 2)
        return "*** No function parameter in ajax request";
    const std::string operation = segments[1];
    // Poll requests are left out of the log.
    if (operation != "Poll")
        PrintMessage("HandleAjaxRequest() request received: " + StringJoin(segments, "/"), kPrintTimePrefix);

    std::string result;
    if (operation == "Poll") {
        std::string progressOperation, progressMessage;
        int percent = 0;
        {
            // The three progress fields are copied under one lock, so a reply never mixes values
            // from two updates.
            std::lock_guard<std::mutex> guard(_modalProgressMutex);
            progressOperation = _modalProgressOperation;
            progressMessage = _modalProgressMessage;
            percent = _modalProgressPercentComplete;
        }
        // An empty operation name means no progress is reported; each lock grant and each release
        // resets it to "".
        if (!progressOperation.empty()) {
            GenericTreeElement values(GENERIC_TREE_OBJECT);
            values.SetObjectPropertyS("operation", progressOperation);
            values.SetObjectPropertyI("percent", percent);
            values.SetObjectPropertyS("message", progressMessage);
            AddAction(actions, "modal-progress", "values", &values);
        }
        // Poll always ends with "none", after any "modal-progress".
        AddAction(actions, "none");
        return "";
    }

    if (operation == "CancelCurrentOperation") {
        // Only the first cancel of a running operation calls the application's hook. The flag
        // stays set until ReleaseActiveOperationLock clears it.
        bool alreadyCanceled = false;
        {
            std::lock_guard<std::mutex> guard(_operationCanceledMutex);
            alreadyCanceled = _operationCanceled;
            _operationCanceled = true;
        }
        if (!alreadyCanceled)
            HandleApplicationModalOperationCanceled();
    } else if (operation.compare(0, sizeof(kFastNoThreadPrefix) - 1, kFastNoThreadPrefix) == 0) {
        // A serial of -1 skips ordering. Exceptions are swallowed here without setting the result
        // text, unlike the serial path below.
        if (GetActiveOperationLock(operation, -1)) {
            try {
                HandleApplicationSpecificAjaxRequest(segments, request, actions);
            } catch (...) {
            }
            ReleaseActiveOperationLock(operation);
        }
    } else if (IsApplicationNonThreadedAjaxOperation(operation)) {
        HandleApplicationSpecificAjaxRequest(segments, request, actions);
    } else {
        // A serial of 1 resets the expected counter, and waiters are woken so they can check their
        // serial against the new count.
        const int serial = my_atoi(segments.back().c_str());
        if (serial == 1) {
            {
                std::lock_guard<std::mutex> guard(_nextAjaxSerialNumberMutex);
                _nextAjaxSerialNumberToProcess = 1;
            }
            WakeWaiters();
        }
        if (GetActiveOperationLock(operation, serial)) {
            try {
                HandleApplicationSpecificAjaxRequest(segments, request, actions);
            } catch (...) {
                result = "An error occurred while processing the request: " + operation;
            }
            ReleaseActiveOperationLock(operation);
        }
    }

    // Ensures the client always receives at least one action.
    if (actions.GetArraySize() == 0)
        AddAction(actions, "none");
    return result;
}

// Returns true holding _activeOperationMutex, or false if the server stops, the client goes while
// waiting for its turn, or the turn has passed. For example, with the counter at 3, serial 5 waits
// in rounds of up to 10 ms until the counter reaches 5. If the counter is already 6, serial 5 is
// abandoned.
bool HttpServer::GetActiveOperationLock(std::string operation, int serial)
{
    if (IsStopping())
        return false;
    while (true) {
        // Taken before looking at the state, so that a change made after the
        // look ends the wait at once instead of being missed.
        const unsigned long long seen = CurrentWakeGeneration();
        if (serial != -1) {
            const int next = ReadNextSerial();
            if (next > serial) {
                PrintError("_nextAjaxSerialNumberToProcess is " + std::to_string(next) +
                           " but this handler's serial number is " + std::to_string(serial) +
                           ": aborting this handler");
                return false;
            }
            if (next < serial) {
                WaitForWake(seen, 10);
                if (IsStopping() || ClientGone())
                    return false;
                continue;
            }
        }
        // Called on every attempt, before the mutex is tried.
        GetApplicationSpecificActiveOperationLock(operation);
        // When the lock is busy, the handler waits up to 1000 ms, but a release wakes it sooner.
        // The client-gone check applies only to the serial wait above, not to this wait.
        if (!_activeOperationMutex.try_lock_for(std::chrono::milliseconds(10))) {
            WaitForWake(seen, 1000);
            if (IsStopping())
                return false;
            continue;
        }
        {
            std::lock_guard<std::mutex> guard(_activeOperationNameMutex);
            _activeOperation = operation;
            _activeOperationOwner = std::this_thread::get_id();
        }
        // Clears any progress left from earlier, so Poll shows nothing until the new operation
        // reports its own.
        SetModalProgressPercentComplete("", 0);
        if (serial != -1) {
            {
                std::lock_guard<std::mutex> guard(_nextAjaxSerialNumberMutex);
                // The counter advances only once the mutex is held. Serial n+1 can then only queue
                // for the lock behind n, never overtake it.
                ++_nextAjaxSerialNumberToProcess;
            }
            WakeWaiters();
        }
        return true;
    }
}

// Order matters: the application hook runs first, then the name and owner are cleared, the cancel
// flag and progress are reset, the mutex is unlocked, waiters are woken, and the finalize hook
// runs last. A mismatch between names is only logged; the release still goes ahead.
void HttpServer::ReleaseActiveOperationLock(std::string operation)
{
    ReleaseApplicationSpecificActiveOperationLock(operation);
    std::string active;
    bool ownedHere = false;
    {
        std::lock_guard<std::mutex> guard(_activeOperationNameMutex);
        active = _activeOperation;
        ownedHere = _activeOperationOwner == std::this_thread::get_id();
    }
    if (active != operation)
        PrintError("HttpServer::ReleaseActiveOperationLock() this->_activeOperation = " + active +
                   " but the operation being unlocked is " + operation);
    {
        std::lock_guard<std::mutex> guard(_activeOperationNameMutex);
        _activeOperation.clear();
        if (ownedHere)
            _activeOperationOwner = std::thread::id();
    }
    {
        std::lock_guard<std::mutex> guard(_operationCanceledMutex);
        // Reset so that the next operation does not start already canceled.
        _operationCanceled = false;
    }
    SetModalProgressMessage("", "");
    SetModalProgressPercentComplete("", 0);
    // Unlocking a mutex this thread does not hold is undefined; report it
    // as a failed release instead.
    if (ownedHere)
        _activeOperationMutex.unlock();
    else
        PrintError("HttpServer::ReleaseActiveOperationLock() this->_activeOperationMutex.unlock() failed ");
    // Wakes waiters after the unlock, so a handler sleeping up to 1000 ms retries the lock at
    // once.
    WakeWaiters();
    ReleaseApplicationSpecificActiveOperationLockFinalize(operation);
}

bool HttpServer::ThisThreadHoldsOperationLock()
{
    std::lock_guard guard(_activeOperationNameMutex);
    // True only while an operation name is set and this thread took the lock.
    return !_activeOperation.empty() && _activeOperationOwner == std::this_thread::get_id();
}

bool ThisThreadHoldsOperationLock()
{
    return gHttpServer.ThisThreadHoldsOperationLock();
}

// Affects only the calling thread, because the check is thread_local.
void HttpServer::SetClientGoneCheck(std::function<bool()> check)
{
    tClientGone = std::move(check);
}

bool HttpServer::IsStopping()
{
    std::lock_guard<std::mutex> guard(_stoppingMutex);
    return _stopping;
}

void HttpServer::SetModalProgressMessage(std::string operation, const std::string& message)
{
    std::lock_guard<std::mutex> guard(_modalProgressMutex);
    _modalProgressOperation = operation;
    _modalProgressMessage = message;
}

void HttpServer::SetModalProgressPercentComplete(std::string operation, int percent)
{
    std::lock_guard<std::mutex> guard(_modalProgressMutex);
    _modalProgressOperation = operation;
    _modalProgressPercentComplete = percent;
}

bool HttpServer::IsOperationCanceled()
{
    // The operation counts as canceled if either the application or the cancel flag says so. The
    // flag is read atomically, without its mutex.
    return IsApplicationOperationCanceled() || _operationCanceled.load();
}

void HttpServer::WakeWaiters()
{
    {
        std::lock_guard<std::mutex> guard(_wakeMutex);
        // The generation changes under _wakeMutex, so a waiter that read the old value before this
        // point will see the change and not miss the wake.
        ++_wakeGeneration;
    }
    _wakeCondition.notify_all();
}

void HttpServer::WaitForWake(unsigned long long seenGeneration, int milliseconds)
{
    std::unique_lock<std::mutex> lock(_wakeMutex);
    // The predicate returns at once if the generation has changed since the caller read it.
    // Otherwise the wait lasts until a wake or the timeout.
    _wakeCondition.wait_for(lock, std::chrono::milliseconds(milliseconds),
                            [&] { return _wakeGeneration != seenGeneration; });
}

unsigned long long HttpServer::CurrentWakeGeneration()
{
    std::lock_guard<std::mutex> guard(_wakeMutex);
    return _wakeGeneration;
}

int HttpServer::ReadNextSerial()
{
    std::lock_guard<std::mutex> guard(_nextAjaxSerialNumberMutex);
    return _nextAjaxSerialNumberToProcess;
}

bool IsOperationCanceled()
{
    return gHttpServer.IsOperationCanceled();
}
