// RowBatchWork.h
//
// Shares the rule checks of one batch of rows between the calling thread and
// a helper thread: each checks one part of the rows, and the call returns
// once both parts are done, so the caller takes up the results in row order.
// The checks must read nothing that the other part writes.
//
// Threads: the caller hands the helper (an ordered hand-over's one filler)
// the second part of each batch and takes it back done; the part, which only
// points at the caller's checks, is the helper's while it runs them.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>

#include "util/OrderedHandover.h"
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
    RowBatchWork(const RowBatchWork&) = delete;
    RowBatchWork& operator=(const RowBatchWork&) = delete;

    // Runs the checks over rows 0 to rows - 1; an exception of either part
    // comes out here once both are done.
    void Run(size_t rows, const Checks& checks);

private:
    // The helper's part of one batch. Its failure is the part's own, not the
    // hand-over's: the helper serves the next batch as before.
    struct Part {
        const Checks* checks = nullptr;
        size_t first = 0;
        size_t end = 0;
        std::exception_ptr failure;
    };

    OrderedHandover<Part> _helper;
};
