// ExportDriver.h
//
// The export driver behind InvoraApplication::ExportFile, for a request that
// runs several exports (a grouped export): each is run with the request's
// ExportWorkers, so their threads, connections and pool are started once.
#pragma once

#include <string>

class ExportOptions;
class ExportWorkers;

// InvoraApplication::ExportFile with the threads, connections and deflate
// pool of workers, kept there for the request's next export. The file is
// completed through workers.Complete: what it came to (and whether it is in
// place) is among workers.TakeCompletions, not in options.fileInPlace. "ok"
// or the message of a failure before the file was handed for completion.
std::string ExportFileUsing(ExportWorkers& workers, const std::string& opName, ExportOptions& options,
                            int* missingAttachmentFiles, int* confidentialLocationChemicals);
