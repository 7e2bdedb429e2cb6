// ExportBatchWriterTest.cpp
//
// The hand-over of export batches to the filling and writing threads, with
// no filler (batches handed over complete) and with several: every batch is
// written once, in the order handed over, however the fillers finish; never
// more are held at once than the writer allows (two without fillers); each
// is freed on the thread that filled it; and a failure of the filling or the
// writing reaches the reading thread, with nothing written after it.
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
// Facilities freed on another thread than the one that filled them.
std::atomic<int> gFreedElsewhere{0};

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
        if (std::this_thread::get_id() != filledOn)
            ++gFreedElsewhere;
    }
    std::thread::id filledOn = std::this_thread::get_id();
};

ExportBatch Batch(const std::string& id)
{
    ExportBatch batch;
    auto record = std::make_unique<CountedFacility>();
    record->recordId = id;
    batch.records.push_back(std::move(record));
    return batch;
}

void ResetCounts()
{
    gAlive = 0;
    gMostAlive = 0;
    gFreedElsewhere = 0;
}

// A filler that marks the batch as filled on its thread, taking longer for
// some batches so that they finish out of order.
std::string SlowFill(size_t, ExportBatch& batch)
{
    auto& facility = static_cast<CountedFacility&>(*batch.records.front());
    facility.filledOn = std::this_thread::get_id();
    if (facility.recordId.back() % 3 == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    return "ok";
}

// With no filler the fill is left out: batches are handed over complete.
ExportBatchWriter::Fill FillFor(size_t fillers)
{
    return fillers ? ExportBatchWriter::Fill(SlowFill) : nullptr;
}

class ExportBatchWriterFillers : public ::testing::TestWithParam<size_t> {};

TEST_P(ExportBatchWriterFillers, WritesEveryBatchInOrderHoldingAFewAtMost)
{
    const size_t fillers = GetParam();
    ResetCounts();
    std::vector<std::string> written;
    size_t mostInHand = 0;
    {
        ExportBatchWriter writer(
            [&](ExportBatch& batch) {
                // A slow writer: the reader would run ahead if it were let.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                written.push_back(batch.records.front()->GetRecordId());
            },
            fillers, FillFor(fillers));
        mostInHand = writer.MostInHand();
        for (int i = 0; i < 30; ++i)
            writer.Hand(Batch("F" + std::to_string(i)));
        EXPECT_EQ(writer.Finish(), "ok");
    }
    ASSERT_EQ(written.size(), 30u);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(written[i], "F" + std::to_string(i));
    // Without fillers, the one being written and the one read beside it; with
    // them, a few more than the fillers.
    EXPECT_EQ(mostInHand, fillers == 0 ? 1u : fillers + 3);
    EXPECT_LE(gMostAlive.load(), static_cast<int>(mostInHand) + 1);
    EXPECT_EQ(gAlive.load(), 0);
    EXPECT_EQ(gFreedElsewhere.load(), 0);
}

TEST_P(ExportBatchWriterFillers, LeavingWithoutFinishStillWritesAndFreesWhatWasHanded)
{
    const size_t fillers = GetParam();
    ResetCounts();
    int calls = 0;
    {
        ExportBatchWriter writer([&](ExportBatch&) { ++calls; }, fillers, FillFor(fillers));
        for (int i = 0; i < 4; ++i)
            writer.Hand(Batch("F" + std::to_string(i)));
    }
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(gAlive.load(), 0);
    EXPECT_EQ(gFreedElsewhere.load(), 0);
}

TEST_P(ExportBatchWriterFillers, FailureOfTheWritingIsThrownByFinish)
{
    const size_t fillers = GetParam();
    int calls = 0;
    ExportBatchWriter writer(
        [&](ExportBatch&) {
            ++calls;
            throw std::runtime_error("disk gone");
        },
        fillers, FillFor(fillers));
    for (int i = 0; i < 6; ++i)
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

INSTANTIATE_TEST_SUITE_P(NoneOneAndThree, ExportBatchWriterFillers, ::testing::Values(0u, 1u, 3u));

TEST(ExportBatchWriter, AFailedFillIsReturnedByFinishAndNothingAfterItIsWritten)
{
    ResetCounts();
    std::vector<std::string> written;
    {
        ExportBatchWriter writer([&](ExportBatch& batch) { written.push_back(batch.records.front()->GetRecordId()); },
                                 3,
                                 [](size_t filler, ExportBatch& batch) {
                                     const std::string status = SlowFill(filler, batch);
                                     return batch.records.front()->GetRecordId() == "F4" ? "reading F4 failed" : status;
                                 });
        for (int i = 0; i < 12; ++i)
            writer.Hand(Batch("F" + std::to_string(i)));
        EXPECT_EQ(writer.Finish(), "reading F4 failed");
    }
    EXPECT_EQ(written, (std::vector<std::string>{"F0", "F1", "F2", "F3"}));
    EXPECT_EQ(gAlive.load(), 0);
}

}  // namespace
