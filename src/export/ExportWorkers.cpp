// ExportWorkers.cpp
//
// How many threads and connections an export's size is worth, and the size of
// its batches. A filler reads a batch's child records while the next is read,
// so it gains only from the second batch on; a deflate thread compresses a
// chunk of a megabyte of text at a time, so an archive of a few records has
// one chunk for one thread.
#include "export/ExportWorkers.h"

#include <algorithm>
#include <utility>

#include "export/ExportBatch.h"
#include "export/ExportProgress.h"
#include "util/Utilities_linux.h"

namespace {

// About the facilities' XML text (with their chemicals) of one deflate chunk;
// a CSV set's records are smaller, so its chunks hold more of them.
constexpr size_t kRecordsPerDeflateChunk = 20;
// The fewest records of a batch beside others: a batch costs its child
// queries whatever its size, and below this they cost more than the batch.
constexpr size_t kFewestRecordsOfABatch = 25;
// An export of a few hundred records is cut into about this many batches, so
// that the writer starts on a small first batch rather than waiting for a
// large one to be filled, and the fillers keep ahead of it.
constexpr size_t kBatchesOfASmallExport = 8;

size_t BatchesOf(size_t records)
{
    const size_t size = ExportBatchSizeFor(records);
    return (records + size - 1) / size;
}

}  // namespace

size_t ExportBatchSizeFor(size_t records)
{
    const size_t size = (records + kBatchesOfASmallExport - 1) / kBatchesOfASmallExport;
    return std::max(kFewestRecordsOfABatch, std::min(kExportBatchSize, size));
}

bool IsOneDeflateChunk(size_t records)
{
    return records <= kRecordsPerDeflateChunk;
}

size_t FillerThreads()
{
    // Half the processors, at most three (more gained nothing beside the
    // writer and the archive's deflate); none on one processor, where the
    // operation's thread reads them all itself.
    return std::min<size_t>(3, ProcessorsAvailable() / 2);
}

DeflatePool& ExportWorkers::Pool(size_t records)
{
    // Text of one chunk or less is deflated by one thread; more gets a pool
    // of the default size, which then serves every later archive.
    if (IsOneDeflateChunk(records)) {
        if (!_pool)
            _pool = std::make_unique<DeflatePool>(1);
        return *_pool;
    }
    if (!_poolIsFull) {
        // The archive of the export before may still be completing with it.
        WaitForCompletion();
        _pool.reset();
        _pool = std::make_unique<DeflatePool>();
        _poolIsFull = true;
    }
    return *_pool;
}

std::vector<ExportChildReader*> ExportWorkers::Fillers(const ExportOptions& options, const std::string& module,
                                                       sqlite3* db, size_t records)
{
    const size_t batches = BatchesOf(records);
    if (batches <= 1)
        return {};
    const size_t wanted = std::min(FillerThreads(), batches - 1);
    if (_fillers.size() < wanted) {
        std::vector<std::unique_ptr<ExportOwnChildReader>> more =
            OpenOwnChildReaders(options, module, db, wanted - _fillers.size());
        for (auto& reader : more)
            _fillers.push_back(std::move(reader));
    }
    std::vector<ExportChildReader*> readers;
    for (size_t i = 0; i < wanted && i < _fillers.size(); ++i)
        readers.push_back(_fillers[i]->reader.get());
    return readers;
}

ExportWorkers::~ExportWorkers()
{
    // The future of std::async waits for its thread as it goes; what the
    // completion came to no longer matters to anyone.
    if (_completing.valid())
        _completing.wait();
}

void ExportWorkers::WaitForCompletion()
{
    if (!_completing.valid())
        return;
    ExportCompletion done = _completing.get();
    _failed = _failed || done.written.IsFailed();
    _completed.push_back(std::move(done));
}

void ExportWorkers::Complete(std::function<ExportCompletion(const CancelCheck& canceled)> complete)
{
    WaitForCompletion();
    if (_failed)
        return;
    if (!_completeBehind) {
        ExportCompletion done = complete(ExportCancelCheck());
        _failed = done.written.IsFailed();
        _completed.push_back(std::move(done));
        return;
    }
    auto kept = std::make_shared<std::atomic<bool>>(false);
    _keptFromCancel = kept;
    const CancelCheck canceled = [kept, userCanceled = ExportCancelCheck()] {
        return !kept->load() && IsCanceled(userCanceled);
    };
    _completing =
        std::async(std::launch::async, [complete = std::move(complete), canceled] { return complete(canceled); });
}

void ExportWorkers::KeepFromCancel()
{
    if (_keptFromCancel)
        _keptFromCancel->store(true);
}

std::string ExportWorkers::TakeCompletions(bool wait, ExportOutcome& outcome)
{
    if (wait)
        WaitForCompletion();
    std::string status = "ok";
    for (const ExportCompletion& done : std::exchange(_completed, {})) {
        const std::string completed = outcome.Add(done);
        if (status == "ok")
            status = completed;
    }
    return status;
}
