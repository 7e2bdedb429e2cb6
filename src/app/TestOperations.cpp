// TestOperations.cpp
//
// The test build's operations. "TestSlowOperation" reports the progress text
// of its request's "message", then works in 10 ms steps for "milliseconds"
// unless canceled; "TestRecordOrder" answers with its place in the sequence
// of operations run since start-up.
#include "app/TestOperations.h"

#include "ajax/AjaxDispatcher.h"
#include "app/AjaxActions.h"
#include "app/HttpServer.h"
#include "util/GenericTreeElement.h"
#include "util/Log.h"

#include <atomic>

namespace {

std::atomic<long long> gOperationsRun{0};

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
    if (operation == "TestThrow")
        throw std::runtime_error("TestThrow always fails");
    return false;
}

void InstallTestOperations()
{
    SetExtraAjaxOperationHandler(HandleTestOperation);
}
