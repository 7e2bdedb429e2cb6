// InProcessOperations.h
//
// Running an AJAX operation inside the benchmark's own process, through the
// dispatcher's handler as the server runs it, and finding the action its
// reply must hold. A benchmark that cannot run its operation has nothing to
// time: both say what went wrong and end the process with status 1.
#pragma once

#include <string>

#include "util/GenericTreeElement.h"

// The actions the operation's handler answered the JSON body with.
GenericTreeElement RunOperation(const std::string& operation, const std::string& body);

// The reply's action of that name.
GenericTreeElement ActionResult(const GenericTreeElement& actions, const std::string& name);

// Stages the import file as "ProcessImportFile" does and answers the stamp
// of its staging; a file the staging finds not valid ends the process.
std::string StageImportFile(const std::string& path);

// Integrates the staged file as "IntegrateImportRecords" does, with the
// choice ("generate" or "replace") and the stamp of its staging.
void IntegrateImportFile(const std::string& path, const std::string& choice, const std::string& stamp);

// The text as a JSON string of a request body; the benchmarks' texts are
// paths and stamps, which hold no quote or backslash.
std::string Quoted(const std::string& text);

// A new empty folder under the temporary folder, for a data folder or the
// files an operation writes.
std::string NewTemporaryFolder();
