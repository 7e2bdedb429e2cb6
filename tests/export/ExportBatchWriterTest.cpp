// ExportBatchWriterTest.cpp
//
// The hand-over of export batches to the writing thread: every batch is
// written once, in the order handed over, never more than two are held at
// once, each is freed on the thread that handed it over, and a failure of
// the writing reaches the reading thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "export/ExportBatchWriter.h"
#include "records/EpcraFacility.h"

namespace {

// Counts the facilities alive, so that a test sees how many batches are held.
std::atomic<int> gAlive{0};
std::atomic<int> gMostAlive{0};
// The threads the facilities were destroyed on.
std::mutex gFreedOnMutex;
std::set<std::thread::id> gFreedOn;

class CountedFacility : public EpcraFacility {
public:
    CountedFacility()
    {
        const int alive = ++gAlive;
        int most = gMostAlive.load();
        while (alive > most && !gMostAlive.compare_exchange_weak(most, alive)) {
        }
    }
    ~CountedFacility() override
    {
        --gAlive;
        std::lock_guard<std::mutex> guard(gFreedOnMutex);
        gFreedOn.insert(std::this_thread::get_id());
    }
};

ExportBatch Batch(const std::string& id)
{
    ExportBatch batch;
    auto record = std::make_unique<CountedFacility>();
    record->recordId = id;
    batch.byId[id] = record.get();
    batch.records.push_back(std::move(record));
    return batch;
}

TEST(ExportBatchWriter, WritesEveryBatchInOrderHoldingTwoAtMost)
{
    gAlive = 0;
    gMostAlive = 0;
    std::vector<std::string> written;
    {
        ExportBatchWriter writer([&](ExportBatch& batch) {
            // A slow writer: the reader would run ahead if it were let.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            written.push_back(batch.records.front()->GetRecordId());
        });
        for (int i = 0; i < 20; ++i) {
            ExportBatch batch = Batch("F" + std::to_string(i));
            writer.Hand(std::move(batch));
        }
        writer.Finish();
    }
    ASSERT_EQ(written.size(), 20u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(written[i], "F" + std::to_string(i));
    // The batch being written and the one read beside it.
    EXPECT_LE(gMostAlive.load(), 2);
    EXPECT_EQ(gAlive.load(), 0);
}

TEST(ExportBatchWriter, BatchesAreFreedOnTheThreadThatHandedThem)
{
    gAlive = 0;
    gFreedOn.clear();
    {
        ExportBatchWriter writer([](ExportBatch&) {});
        for (int i = 0; i < 5; ++i)
            writer.Hand(Batch("F" + std::to_string(i)));
        writer.Finish();
    }
    {
        // Left without Finish: the destructor frees the last one.
        ExportBatchWriter writer([](ExportBatch&) {});
        writer.Hand(Batch("F1"));
    }
    EXPECT_EQ(gAlive.load(), 0);
    EXPECT_EQ(gFreedOn, std::set<std::thread::id>{std::this_thread::get_id()});
}

TEST(ExportBatchWriter, FailureOfTheWritingIsThrownByFinish)
{
    int calls = 0;
    ExportBatchWriter writer([&](ExportBatch&) {
        ++calls;
        throw std::runtime_error("disk gone");
    });
    for (int i = 0; i < 3; ++i)
        writer.Hand(Batch("F" + std::to_string(i)));
    try {
        writer.Finish();
        FAIL() << "Finish() did not throw";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "disk gone");
    }
    // The batches after the failure are dropped, not written.
    EXPECT_EQ(calls, 1);
}

TEST(ExportBatchWriter, LeavingWithoutFinishStillWritesWhatWasHanded)
{
    int calls = 0;
    {
        ExportBatchWriter writer([&](ExportBatch&) { ++calls; });
        writer.Hand(Batch("F1"));
        writer.Hand(Batch("F2"));
    }
    EXPECT_EQ(calls, 2);
}

}  // namespace
