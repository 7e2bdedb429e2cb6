// ParallelDeflateTest.cpp
//
// The deflate pool's bound on the work it holds: however many streams feed
// it, only a few more jobs than threads are queued or running at once, so
// the uncompressed text waiting for a thread stays a few megabytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "util/ParallelDeflate.h"

namespace {

TEST(DeflatePool, HoldsAtMostTwoJobsMoreThanThreads)
{
    for (unsigned threads : {1u, 2u, 4u}) {
        std::atomic<int> unfinished{0};
        std::atomic<int> most{0};
        {
            DeflatePool pool(threads);
            for (int i = 0; i < 40; ++i) {
                ++unfinished;
                pool.Run([&unfinished] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    --unfinished;
                });
                // Counted here, the job just queued is one of those the pool holds.
                most = std::max(most.load(), unfinished.load());
            }
        }
        EXPECT_EQ(unfinished.load(), 0) << threads << " threads";
        EXPECT_LE(most.load(), static_cast<int>(threads) + 2) << threads << " threads";
        EXPECT_GE(most.load(), static_cast<int>(threads)) << threads << " threads";
    }
}

}  // namespace
