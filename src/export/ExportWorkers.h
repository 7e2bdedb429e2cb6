// ExportWorkers.h
//
// The threads, connections and deflate pool of the exports of one request,
// sized from the number of records each export selects: an export of a few
// records runs on the operation's thread with one deflate thread, a large one
// gets filler threads with connections of their own and a full pool. What is
// started is kept for the request's later exports, so the groups of a
// grouped export start them once rather than once per group. Every export
// ends its file through Complete: a grouped export completes each group's
// file (an archive's last chunks deflated and the archive finished, a
// report's last page and tables written, then the file put in place) while
// the next group is read and written; what each completion came to reaches
// the request's ExportOutcome through TakeCompletions.
#pragma once

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "export/ExportChildReader.h"
#include "export/ExportOutcome.h"
#include "util/CancelCheck.h"
#include "util/ParallelDeflate.h"

class ExportOptions;

class ExportWorkers {
public:
    // completeBehind: each export's file is completed on a thread of its own
    // while the request's next export runs; else at once, on this thread.
    explicit ExportWorkers(bool completeBehind = false) : _completeBehind(completeBehind) {}
    // Waits for a completion under way.
    ~ExportWorkers();
    ExportWorkers(const ExportWorkers&) = delete;
    ExportWorkers& operator=(const ExportWorkers&) = delete;

    // The deflate pool for an archive of records records: one thread for
    // the text of one chunk, else the default number. Started as first
    // needed; replaced by a larger one once the completion under way, which
    // may use it, has ended.
    DeflatePool& Pool(size_t records);
    // The child readers of the filler threads for an export of records
    // records: none where one batch holds them all, else one for each batch
    // (of ExportBatchSizeFor) after the first, up to FillerThreads (none where no connection of
    // their own reads what db reads). Opened as first needed and kept; each
    // serves one filler thread at a time. options and module must be the
    // same for every export of the request.
    std::vector<ExportChildReader*> Fillers(const ExportOptions& options, const std::string& module, sqlite3* db,
                                            size_t records);

    // Completes an export's file with complete(canceled), once the
    // completion handed before it has ended; one at a time, in the order
    // handed. canceled is the user's cancel until KeepFromCancel. After a
    // failed one, later ones are dropped without being run: their files
    // keep what they held.
    void Complete(std::function<ExportCompletion(const CancelCheck& canceled)> complete);
    // The request goes on to its next export: a cancel from now on no longer
    // stops the completion under way, as it no longer touched a file put in
    // place before the next export began.
    void KeepFromCancel();
    // Adds the completions ended since the last call to outcome; with wait,
    // after the one under way has ended. This is where the order of the
    // outcome's files is decided, for every export: the order the files were
    // handed to Complete, which for a grouped export is the groups' order,
    // whichever completion ended first. "ok" or the failure of the first
    // that failed (none after it was run).
    std::string TakeCompletions(bool wait, ExportOutcome& outcome);

private:
    void WaitForCompletion();

    bool _completeBehind;
    std::unique_ptr<DeflatePool> _pool;
    bool _poolIsFull = false;  // of the default size, as large as any archive needs
    std::vector<std::unique_ptr<ExportOwnChildReader>> _fillers;
    std::vector<ExportCompletion> _completed;
    bool _failed = false;  // a completion failed
    // Set by KeepFromCancel for the completion under way, read on its thread.
    std::shared_ptr<std::atomic<bool>> _keptFromCancel;
    // Last: it ends, using the pool, before the members above are destroyed.
    std::future<ExportCompletion> _completing;
};

// Whether the text of an archive of records records is about one deflate
// chunk at most: one deflate thread serves it.
bool IsOneDeflateChunk(size_t records);

// The threads that read the batches' child records beside the one reading
// their records, for an export of many batches.
size_t FillerThreads();

// The records of a batch of an export of records records: kExportBatchSize
// for a large export, fewer for one of a few hundred, which is then written
// while its later batches are filled; the whole of a very small one.
size_t ExportBatchSizeFor(size_t records);
