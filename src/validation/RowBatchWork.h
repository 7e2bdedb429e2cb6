// RowBatchWork.h
//
// Shares the rule checks of one batch of rows between the calling thread and
// a helper thread: each checks one part of the rows, and the call returns
// once both parts are done, so the caller takes up the results in row order.
// The checks must read nothing that the other part writes.
// It is a fork and join of one batch, not a queue: built on OrderedHandover,
// whose parts go back to the thread that filled them, the extra wake-ups of
// each batch cost the whole-database revalidation about an eighth of its time.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "util/Utilities_linux.h"

class RowBatchWork {
public:
    // The checks over rows first to end - 1.
    using Checks = std::function<void(size_t first, size_t end)>;

    // With `share`, starts the helper, which works under the caller's
    // operation lock; without one the caller checks every row itself. By
    // default the work is shared when the process may run on at least three
    // processors: with two, the caller and the row reader keep both busy.
    explicit RowBatchWork(bool share = ProcessorsAvailable() >= 3);
    ~RowBatchWork();
    RowBatchWork(const RowBatchWork&) = delete;
    RowBatchWork& operator=(const RowBatchWork&) = delete;

    // Runs the checks over rows 0 to rows - 1; an exception of either part
    // comes out here once both are done.
    void Run(size_t rows, const Checks& checks);

private:
    void Help();

    std::mutex _mutex;
    std::condition_variable _changed;
    const Checks* _checks = nullptr;
    size_t _first = 0;
    size_t _end = 0;
    bool _pending = false;
    bool _stopped = false;
    std::exception_ptr _failure;
    std::thread _helper;
};
