// RowBatchWork.cpp
//
// The helper waits for a part of a batch, checks it and says so; the caller
// checks the first part meanwhile and waits for the helper's before it
// returns, even when its own part failed, since the helper's part reads the
// caller's batch.
#include "validation/RowBatchWork.h"

#include <algorithm>
#include <system_error>

#include "database/OperationLockCheck.h"

namespace {

// Fewer rows than this are checked by the caller alone: handing them over
// would cost more than it saves.
constexpr size_t kRowsWorthSharing = 16;

}  // namespace

RowBatchWork::RowBatchWork(bool share)
{
    if (!share)
        return;
    try {
        _helper = std::thread([this, lease = OperationLockLease::OfThisThread()] {
            const OperationLockLease::Scope underLease(lease);
            Help();
        });
    } catch (const std::system_error&) {
    }
}

RowBatchWork::~RowBatchWork()
{
    {
        std::lock_guard<std::mutex> guard(_mutex);
        _stopped = true;
    }
    _changed.notify_all();
    if (_helper.joinable())
        _helper.join();
}

void RowBatchWork::Run(size_t rows, const Checks& checks)
{
    if (!_helper.joinable() || rows < kRowsWorthSharing) {
        checks(0, rows);
        return;
    }
    const size_t half = rows / 2;
    {
        std::lock_guard<std::mutex> guard(_mutex);
        _checks = &checks;
        _first = half;
        _end = rows;
        _pending = true;
        _failure = nullptr;
    }
    _changed.notify_all();
    std::exception_ptr failure;
    try {
        checks(0, half);
    } catch (...) {
        failure = std::current_exception();
    }
    std::unique_lock<std::mutex> lock(_mutex);
    _changed.wait(lock, [this] { return !_pending; });
    if (!failure)
        failure = _failure;
    lock.unlock();
    if (failure)
        std::rethrow_exception(failure);
}

void RowBatchWork::Help()
{
    std::unique_lock<std::mutex> lock(_mutex);
    for (;;) {
        _changed.wait(lock, [this] { return _pending || _stopped; });
        if (_stopped)
            return;
        const Checks& checks = *_checks;
        const size_t first = _first;
        const size_t end = _end;
        lock.unlock();
        std::exception_ptr failure;
        try {
            checks(first, end);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        _failure = failure;
        _pending = false;
        _changed.notify_all();
    }
}
