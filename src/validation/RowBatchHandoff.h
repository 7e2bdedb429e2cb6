// RowBatchHandoff.h
//
// Hands numbered buffers of rows between one thread that fills them and one
// that consumes them, in the order they were filled. A fixed number of
// buffers bounds the rows in flight; either side may stop early without the
// other waiting for ever.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>

class RowBatchHandoff {
public:
    // Buffers 0 to buffers - 1, all free.
    explicit RowBatchHandoff(size_t buffers);
    RowBatchHandoff(const RowBatchHandoff&) = delete;
    RowBatchHandoff& operator=(const RowBatchHandoff&) = delete;

    // Filler: a free buffer to fill, or -1 once the consumer has stopped.
    int TakeFree();
    // Filler: the buffer is full; with `last` no buffer follows it.
    void PutFull(int buffer, bool last);
    // Consumer: the next filled buffer, or -1 once the filler has finished
    // and every filled buffer has been taken.
    int TakeFull();
    // Consumer: the buffer may be filled again.
    void PutFree(int buffer);
    // Consumer: no more buffers are wanted; TakeFree answers -1 from now on.
    void Stop();

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    std::deque<int> _free;
    std::deque<int> _full;
    bool _finished = false;
    bool _stopped = false;
};
