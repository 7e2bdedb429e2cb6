// RowBatchWorkTest.cpp
//
// The sharing of a batch's rule checks between the caller and a helper
// thread: every row checked exactly once for batches of every size, shared
// or not, one helper serving batch after batch, and a failure of either part
// coming out of the call only once both parts are done; of two failures,
// that of the earlier rows.
#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "validation/RowBatchWork.h"

namespace {

TEST(RowBatchWork, EveryRowOnceForBatchesOfEverySize)
{
    for (const bool share : {true, false}) {
        RowBatchWork work(share);
        for (size_t rows : {0, 1, 15, 16, 17, 255, 256, 1000}) {
            std::vector<int> checked(rows, 0);
            work.Run(rows, [&](size_t first, size_t end) {
                for (size_t row = first; row < end; ++row)
                    ++checked[row];
            });
            EXPECT_EQ(checked, std::vector<int>(rows, 1)) << rows << " rows, shared " << share;
        }
    }
}

TEST(RowBatchWork, AFailingPartComesOutOnceBothAreDone)
{
    RowBatchWork work(true);
    for (const bool helperFails : {true, false}) {
        std::atomic<size_t> done{0};
        const size_t rows = 256;
        EXPECT_THROW(work.Run(rows,
                              [&](size_t first, size_t end) {
                                  if ((first != 0) == helperFails)
                                      throw std::runtime_error("refused");
                                  done += end - first;
                              }),
                     std::runtime_error)
            << (helperFails ? "helper" : "caller");
        EXPECT_EQ(done.load(), rows / 2) << (helperFails ? "helper" : "caller");
    }
    // The helper serves the next batch as before.
    std::atomic<size_t> counted{0};
    work.Run(64, [&](size_t first, size_t end) { counted += end - first; });
    EXPECT_EQ(counted.load(), 64u);
}

// Both parts fail, the caller's first or the helper's first: the failure of
// the earlier rows, the caller's, comes out, and the helper serves the next
// batch.
TEST(RowBatchWork, OfTwoFailingPartsTheEarlierRowsFailureComesOut)
{
    RowBatchWork work(true);
    for (const bool helperFirst : {true, false}) {
        std::atomic<bool> firstFailed{false};
        try {
            work.Run(256, [&](size_t first, size_t end) {
                const bool caller = first == 0;
                // The second to fail waits until the first is about to throw
                // (not when no helper could start and the caller has it all).
                if (caller == helperFirst && end - first < 256)
                    while (!firstFailed.load())
                        std::this_thread::yield();
                firstFailed = true;
                throw std::runtime_error(caller ? "rows from 0" : "rows from the middle");
            });
            ADD_FAILURE() << "Run() did not throw";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "rows from 0") << (helperFirst ? "helper first" : "caller first");
        }
    }
    std::atomic<size_t> counted{0};
    work.Run(64, [&](size_t first, size_t end) { counted += end - first; });
    EXPECT_EQ(counted.load(), 64u);
}

}  // namespace
