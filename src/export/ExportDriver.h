// ExportDriver.h
//
// The export driver behind InvoraApplication::ExportFile, for a request that
// runs several exports (a grouped export): each is run with the request's
// ExportWorkers, so their threads, connections and pool are started once.
#pragma once

#include <string>

class ExportOptions;
class ExportOutcome;
class ExportWorkers;
struct ExportGroup;

// InvoraApplication::ExportFile of one group's file (or the request's own)
// with the threads, connections and deflate pool of workers, kept there for
// the request's next export. The file is handed to workers.Complete: what
// that came to (and whether it is in place) reaches outcome through
// workers.TakeCompletions; the attachment files missing and the
// confidential locations are counted in outcome as the records are written.
// "ok" or the message of a failure before the file was handed.
std::string ExportFileUsing(ExportWorkers& workers, const std::string& opName, const ExportOptions& options,
                            const ExportGroup& group, ExportOutcome& outcome);
