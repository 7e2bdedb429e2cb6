// ExportBatchWriter.h
//
// Writes the batches of an export on a thread of its own, so that batches
// are turned into text while the next ones are read from the database.
// Batches may be handed over with their records only: filler threads then
// read their child records, several batches at once, and the writer takes
// them in the order handed over. The reader waits while enough batches are
// in hand, so an export holds a few batches at most whatever the size of
// the database. A written batch is freed by the thread that filled it, the
// one that allocated most of it: freed on the writer's, its memory would go
// back to the filler's allocator arena under that arena's lock, and the two
// threads would wait on each other.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "export/ExportBatch.h"

class ExportBatchWriter {
public:
    // Fills a batch's child records on filler thread `filler`; "ok" or the
    // message that ends the export.
    using Fill = std::function<std::string(size_t filler, ExportBatch&)>;

    // write is called on the writer's thread for each batch in the order
    // handed over. It must not use the database. With fillers threads,
    // fill is called on them for each batch before it is written; with
    // none, batches are handed over complete.
    explicit ExportBatchWriter(std::function<void(ExportBatch&)> write, size_t fillers = 0, Fill fill = nullptr);
    // Writes what was handed over, then ends the threads.
    ~ExportBatchWriter();
    ExportBatchWriter(const ExportBatchWriter&) = delete;
    ExportBatchWriter& operator=(const ExportBatchWriter&) = delete;

    // Hands the batch over once fewer than MostInHand are in hand (handed
    // over and not yet freed), and frees the written ones this thread filled.
    void Hand(ExportBatch batch);
    size_t MostInHand() const { return _mostInHand; }
    // Waits until every batch handed over is written and ends the threads;
    // an exception of the writing is thrown again here. "ok" or the first
    // failure of filling, after which no later batch was written.
    std::string Finish();

private:
    struct Handed {
        uint64_t number = 0;
        size_t filler = 0;
        std::string status = "ok";
        ExportBatch batch;
    };

    void RunFiller(size_t filler);
    void RunWriter();
    void Stop();
    // Frees the written batches of filler; called with the lock held, it
    // drops the lock while they are freed.
    void FreeWritten(size_t filler, std::unique_lock<std::mutex>& lock);

    std::function<void(ExportBatch&)> _write;
    Fill _fill;
    size_t _fillers;
    size_t _mostInHand;
    std::mutex _mutex;
    std::condition_variable _changed;
    std::deque<Handed> _toFill;
    std::map<uint64_t, Handed> _toWrite;             // filled, by the order handed over
    std::vector<std::vector<ExportBatch>> _written;  // by filler; the last is the handing thread's
    uint64_t _handed = 0;                            // batches handed over
    uint64_t _nextToWrite = 0;
    size_t _inHand = 0;  // handed over and not yet freed
    bool _finishing = false;
    std::string _fillFailure = "ok";
    std::exception_ptr _failure;
    std::vector<std::thread> _threads;  // started last, once the members they use exist
};
