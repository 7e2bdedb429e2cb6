// ExportBatchWriter.h
//
// Writes the batches of an export on a thread of its own, so that one batch
// is turned into text while the next is read from the database on the
// operation's thread. The reader waits while the writer is busy, so an export
// holds two batches at most whatever the size of the database. A written
// batch is freed by the reader's thread, which allocated it: freed on the
// writer's, its memory would go back to the reader's allocator arena under
// that arena's lock, and the two threads would wait on each other.
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "export/ExportBatchReader.h"

class ExportBatchWriter {
public:
    // write is called on the writer's thread for each batch in the order
    // handed over. It must not use the database: the operation's thread
    // alone may.
    explicit ExportBatchWriter(std::function<void(ExportBatch&)> write);
    // Writes what was handed over, then ends the thread.
    ~ExportBatchWriter();
    ExportBatchWriter(const ExportBatchWriter&) = delete;
    ExportBatchWriter& operator=(const ExportBatchWriter&) = delete;

    // Hands the batch to the writer once it has written the one before, and
    // frees that one.
    void Hand(ExportBatch batch);
    // Waits until every batch handed over is written and ends the thread;
    // an exception of the writing is thrown again here.
    void Finish();

private:
    void Run();
    void Stop();

    std::function<void(ExportBatch&)> _write;
    std::mutex _mutex;
    std::condition_variable _changed;
    std::optional<ExportBatch> _waiting;
    std::optional<ExportBatch> _written;  // freed by the next Hand or by Finish
    bool _writing = false;
    bool _finishing = false;
    std::exception_ptr _failure;
    std::thread _thread;  // started last, once the members it uses exist
};
