// RowBatchHandoff.h
//
// Hands numbered buffers of rows between the threads that fill them and one
// that consumes them. The batches to fill are numbered as they are handed
// out, and the consumer takes them in that order whichever filler finishes
// first. A fixed number of buffers bounds the rows in flight; either side
// may stop early without the other waiting for ever.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>

class RowBatchHandoff {
public:
    // Buffers 0 to buffers - 1, all free, for at most `batches` batches.
    explicit RowBatchHandoff(size_t buffers, size_t batches = SIZE_MAX);
    RowBatchHandoff(const RowBatchHandoff&) = delete;
    RowBatchHandoff& operator=(const RowBatchHandoff&) = delete;

    // Filler: a free buffer and the number of the batch to fill into it, or
    // -1 once the consumer has stopped or no batch is left to fill.
    int TakeFree(size_t& batch);
    // Filler: the buffer holds its batch; with `last` no batch follows it.
    void PutFull(int buffer, size_t batch, bool last);
    // Consumer: the buffer of the next batch, or -1 once the last batch has
    // been taken.
    int TakeFull();
    // Consumer: the buffer may be filled again.
    void PutFree(int buffer);
    // Consumer: no more buffers are wanted; TakeFree answers -1 from now on.
    void Stop();

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    std::deque<int> _free;
    // The filled buffers by the number of their batch.
    std::map<size_t, int> _full;
    // How many batches there are: lowered to just past a last one.
    size_t _batches;
    size_t _nextToFill = 0;
    size_t _nextToTake = 0;
    bool _stopped = false;
};
