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

// Two failures on different threads, each timing forced by one waiting for
// the other: two fills (F2 and F5) failing in batch order or in reverse, and
// the writing of F1 failing before or after the fill of F3 fails. The
// failure of the earlier batch is the export's, nothing after it is
// written, and every batch is freed.
TEST(ExportBatchWriter, OfTwoFailuresTheEarlierBatchsIsTheExportsWhicheverComesFirst)
{
    const struct {
        const char* name;
        const char* writeFails;  // the batch whose writing throws, or none
        const char* fillsFail[2];
        const char* waits;  // the failure that waits for the other's
        std::vector<std::string> written;
        const char* failure;
    } cases[] = {
        {"fills in batch order", "", {"F2", "F5"}, "F5", {"F0", "F1"}, "reading F2 failed"},
        {"fills in reverse", "", {"F2", "F5"}, "F2", {"F0", "F1"}, "reading F2 failed"},
        {"writing first, then a later fill", "F1", {"F3", ""}, "F3", {"F0"}, "writing F1 failed"},
        {"a later fill first, then writing", "F1", {"F3", ""}, "F1", {"F0"}, "writing F1 failed"},
    };
    for (const auto& c : cases) {
        ResetCounts();
        std::vector<std::string> written;
        std::string failure;
        std::atomic<int> started{0};  // of the two failing places
        std::atomic<bool> firstFailed{false};
        // Each failing place waits for the other to be under way; the one
        // that waits fails only once the other has.
        auto failNow = [&](const std::string& id) {
            ++started;
            while (started.load() < 2)
                std::this_thread::yield();
            if (id == c.waits)
                while (!firstFailed.load())
                    std::this_thread::yield();
            firstFailed = true;
        };
        {
            ExportBatchWriter writer(
                [&](ExportBatch& batch) {
                    const std::string id = batch.records.front()->GetRecordId();
                    if (id == c.writeFails) {
                        failNow(id);
                        throw std::runtime_error("writing " + id + " failed");
                    }
                    written.push_back(id);
                },
                3,
                [&](size_t filler, ExportBatch& batch) {
                    const std::string id = batch.records.front()->GetRecordId();
                    SlowFill(filler, batch);
                    if (id != c.fillsFail[0] && id != c.fillsFail[1])
                        return std::string("ok");
                    failNow(id);
                    return "reading " + id + " failed";
                });
            for (int i = 0; i < 8; ++i)
                writer.Hand(Batch("F" + std::to_string(i)));
            try {
                failure = writer.Finish();
            } catch (const std::runtime_error& error) {
                failure = error.what();
            }
        }
        EXPECT_EQ(failure, c.failure) << c.name;
        EXPECT_EQ(written, c.written) << c.name;
        EXPECT_EQ(gAlive.load(), 0) << c.name;
        EXPECT_EQ(gFreedElsewhere.load(), 0) << c.name;
    }
}

// A fill fails once the batch after it has been handed over: that batch,
// taken by a filler past the failure, is never filled, and goes back to the
// reading thread that made it to be freed there, as every batch that was
// not filled does. With one filler the batch is always taken so; with three
// it may be filled first, and is then freed where it was filled.
TEST(ExportBatchWriter, ABatchNeverFilledAfterAFailedOneIsFreedByTheThreadThatMadeIt)
{
    for (const size_t fillers : {1u, 3u}) {
        ResetCounts();
        std::atomic<bool> nextHanded{false};
        std::vector<std::string> written;
        std::string failure;
        {
            ExportBatchWriter writer(
                [&](ExportBatch& batch) { written.push_back(batch.records.front()->GetRecordId()); }, fillers,
                [&](size_t filler, ExportBatch& batch) {
                    SlowFill(filler, batch);
                    if (batch.records.front()->GetRecordId() != "F0")
                        return std::string("ok");
                    while (!nextHanded.load())
                        std::this_thread::yield();
                    return std::string("reading F0 failed");
                });
            writer.Hand(Batch("F0"));
            writer.Hand(Batch("F1"));
            nextHanded = true;
            for (int i = 2; i < 6; ++i)
                writer.Hand(Batch("F" + std::to_string(i)));
            failure = writer.Finish();
        }
        EXPECT_EQ(failure, "reading F0 failed") << fillers << " fillers";
        EXPECT_TRUE(written.empty()) << fillers << " fillers";
        EXPECT_EQ(gAlive.load(), 0) << fillers << " fillers";
        EXPECT_EQ(gFreedElsewhere.load(), 0) << fillers << " fillers";
    }
}

}  // namespace
