// ExportWorkersTest.cpp
//
// The completions of a request's export files, behind the next export or at
// once: when two fail, the one handed first is the request's failure, also
// when it fails only while the next is being handed; a completion handed
// after a failed one is never run, so its file keeps what it held; and the
// outcome names only the files put in place, in the order handed.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "export/ExportWorkers.h"

namespace {

TEST(ExportWorkers, OfTwoFailedCompletionsTheFirstHandedIsTheRequestsAndNoneAfterItRuns)
{
    const struct {
        const char* name;
        bool behind;      // completed on a thread of its own
        bool firstWaits;  // the first fails only once the second is being handed
        bool firstFails;
        const char* failure;  // what TakeCompletions answers
        const char* placed;   // the files the outcome names
        bool secondRuns;
    } cases[] = {
        {"at once, the first failing", false, false, true, "the first failed", "", false},
        {"behind, the first failing", true, false, true, "the first failed", "", false},
        {"behind, the first failing while the second is handed", true, true, true, "the first failed", "", false},
        {"behind, the first placed and the second failing", true, false, false, "the second failed", "first", true},
    };
    for (const auto& c : cases) {
        std::atomic<bool> secondHanded{false};
        std::atomic<bool> secondRan{false};
        ExportOutcome outcome;
        std::string failure;
        {
            ExportWorkers workers(c.behind);
            workers.Complete([&](const CancelCheck&) {
                if (c.firstWaits)
                    while (!secondHanded.load())
                        std::this_thread::yield();
                return ExportCompletion{"first",
                                        c.firstFails ? WriteOutcome::Failed("the first failed") : WriteOutcome::Done()};
            });
            secondHanded = true;
            workers.Complete([&](const CancelCheck&) {
                secondRan = true;
                return ExportCompletion{"second", WriteOutcome::Failed("the second failed")};
            });
            failure = workers.TakeCompletions(true, outcome);
        }
        EXPECT_EQ(failure, c.failure) << c.name;
        std::string placed;
        for (const std::string& file : outcome.PlacedFiles())
            placed += (placed.empty() ? "" : " ") + file;
        EXPECT_EQ(placed, c.placed) << c.name;
        EXPECT_EQ(secondRan.load(), c.secondRuns) << c.name;
    }
}

}  // namespace
