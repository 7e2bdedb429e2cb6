// ExportBatchWriter.h
//
// Writes the batches of an export on a thread of its own, so that batches
// are turned into text while the next ones are read from the database.
// Batches may be handed over with their records only: filler threads then
// read their child records, several batches at once, and the writer takes
// them in the order handed over. The reader waits while enough batches are
// in hand, so an export holds a few batches at most whatever the size of
// the database. A written batch is freed by the thread that filled it, the
// one that allocated most of it (OrderedHandover.h says why).
//
// Threads: the handing thread (Hand, Finish) owns a batch until Hand, and
// frees those it handed complete once written; the writer thread, started
// here, owns a batch while it writes it; each filler thread owns a batch
// while it reads its child records and frees it once written.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <thread>

#include "export/ExportBatch.h"
#include "util/OrderedHandover.h"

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
    void RunWriter();
    void Stop();

    std::function<void(ExportBatch&)> _write;
    const size_t _mostInHand;
    OrderedHandover<ExportBatch> _handover;
    std::exception_ptr _failure;  // of the writing: set on the writer's thread, read once it is joined
    std::thread _writer;          // started last, once the members it uses exist
};
