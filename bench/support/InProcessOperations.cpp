// InProcessOperations.cpp
//
// The benchmarks' calls of the dispatcher's handlers, and the bodies and
// folders they give them.
#include "support/InProcessOperations.h"

#include <cstdio>
#include <cstdlib>

#include <Poco/File.h>
#include <Poco/TemporaryFile.h>

#include "ajax/AjaxOperations.h"

namespace {

// A reply is shown up to this many bytes: a list of thousands of records
// would bury the line that says what failed.
constexpr size_t kMostReplyBytesShown = 2000;

// Marked noreturn so ActionResult can end on a call to it without a return statement.
[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "%s\n", what.c_str());
    std::exit(1);
}

}  // namespace

// The handler appends its actions to the empty array, and that array is the reply the benchmark
// then reads. An unknown operation ends the process.
GenericTreeElement RunOperation(const std::string& operation, const std::string& body)
{
    AjaxOperationHandler handler = FindAjaxOperationHandler(operation);
    if (!handler)
        Fail("no handler for " + operation);
    GenericTreeElement request;
    request.ParseJsonStringToObject(body);
    GenericTreeElement actions(GENERIC_TREE_ARRAY);
    handler(operation, request, actions);
    return actions;
}

GenericTreeElement ActionResult(const GenericTreeElement& actions, const std::string& name)
{
    // Returns the first action whose "action" field matches; later ones with the same name are
    // ignored.
    for (int i = 0; i < actions.GetArraySize(); ++i)
        if (actions.GetArrayElement(i).O("action").GetAsString(false) == name)
            return actions.GetArrayElement(i);
    // With no match, the reply is cut to kMostReplyBytesShown bytes before it is printed and the
    // process ends.
    std::string json = actions.GetAsJson();
    if (json.size() > kMostReplyBytesShown)
        json.resize(kMostReplyBytesShown);
    Fail("expected " + name + ", got " + json);
}

std::string StageImportFile(const std::string& path)
{
    // The reply must hold a processed-import-file action, and its "result" must say valid; the
    // staging stamp it returns is what IntegrateImportFile needs.
    const GenericTreeElement result =
        ActionResult(RunOperation("ProcessImportFile", "{\"filePath\": " + Quoted(path) + "}"), "processed-import-file")
            .O("result");
    if (!result.O("valid").GetAsBoolean())
        Fail("the import file " + path + " is not valid: " + result.GetAsJson());
    return result.O("importDateTimeStamp").GetAsString(true);
}

void IntegrateImportFile(const std::string& path, const std::string& choice, const std::string& stamp)
{
    // Only checks that an integrated-import-records action came back; its contents are discarded.
    ActionResult(RunOperation("IntegrateImportRecords",
                              "{\"filePath\": " + Quoted(path) + ", \"choice\": " + Quoted(choice) +
                                  ", \"importDateTimeStamp\": " + Quoted(stamp) + "}"),
                 "integrated-import-records");
}

std::string Quoted(const std::string& text)
{
    // Adds the quotes only, without escaping anything.
    return "\"" + text + "\"";
}

std::string NewTemporaryFolder()
{
    // tempName only names a path; the folder is created on the next line.
    const std::string folder = Poco::TemporaryFile::tempName();
    Poco::File(folder).createDirectories();
    return folder;
}
