// RowBatchWork.cpp
//
// The helper checks the second part of a batch while the caller checks the
// first; the caller waits for the helper's part before it returns, even when
// its own part failed, since the helper's part reads the caller's batch.
#include "validation/RowBatchWork.h"

#include <utility>

#include "database/OperationLockCheck.h"

namespace {

// Fewer rows than this are checked by the caller alone: handing them over
// would cost more than it saves.
constexpr size_t kRowsWorthSharing = 16;

// The part being checked and the one handed next: the caller never waits
// for the helper to free the part before.
constexpr size_t kPartsAlive = 2;

}  // namespace

RowBatchWork::RowBatchWork(bool share)
    : _helper(OrderedHandover<Part>::Source::handed, share ? 1 : 0, kPartsAlive,
              // The helper is joined before this is gone, so it works under
              // the caller's operation lock.
              [lease = OperationLockLease::OfThisThread()](size_t, uint64_t, Part& part, bool&) {
                  const OperationLockLease::Scope underLease(lease);
                  try {
                      (*part.checks)(part.first, part.end);
                  } catch (...) {
                      part.failure = std::current_exception();
                  }
                  return std::string("ok");
              })
{
}

void RowBatchWork::Run(size_t rows, const Checks& checks)
{
    if (_helper.Fillers() == 0 || rows < kRowsWorthSharing) {
        checks(0, rows);
        return;
    }
    const size_t half = rows / 2;
    // Never refused: no part fails the hand-over and the caller never stops it.
    _helper.Hand(Part{&checks, half, rows, nullptr});
    std::exception_ptr failure;
    try {
        checks(0, half);
    } catch (...) {
        failure = std::current_exception();
    }
    Part done;
    _helper.Take(done);
    if (!failure)
        failure = done.failure;
    _helper.GiveBack(std::move(done));
    if (failure)
        std::rethrow_exception(failure);
}
