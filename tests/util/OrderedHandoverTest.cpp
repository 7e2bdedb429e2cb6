// OrderedHandoverTest.cpp
//
// The ordered hand-over of batches, handed or numbered, with no filler
// thread and with several: the consumer gets every batch once in number
// order although a later one is filled first; no more are alive than the
// bound; each is freed on the thread that filled it; the first failure in
// number order ends it with nothing after it taken; and a consumer that
// stops early leaves no side waiting; a hander that refills the batches
// given back to it makes no more than the bound.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "util/OrderedHandover.h"

namespace {

// Counts the batches alive, and those freed on another thread than the one
// that last filled them.
struct HandoverCounts {
    std::atomic<int> alive{0};
    std::atomic<int> mostAlive{0};
    std::atomic<int> freedElsewhere{0};
};
HandoverCounts gHandoverCounts;

struct HandoverPayload {
    HandoverPayload()
    {
        const int alive = ++gHandoverCounts.alive;
        int most = gHandoverCounts.mostAlive.load();
        while (alive > most && !gHandoverCounts.mostAlive.compare_exchange_weak(most, alive)) {
        }
    }
    ~HandoverPayload()
    {
        --gHandoverCounts.alive;
        if (std::this_thread::get_id() != filledOn)
            ++gHandoverCounts.freedElsewhere;
    }
    std::thread::id filledOn = std::this_thread::get_id();
};

struct TestBatch {
    std::unique_ptr<HandoverPayload> payload;
    uint64_t handedAs = 0;  // handed: the hander's count
    uint64_t filledAs = 0;  // the number the fill was given
};

using Handover = OrderedHandover<TestBatch>;
using Source = Handover::Source;

const char* SourceName(Source source)
{
    return source == Source::handed ? "handed" : "numbered";
}

// Fills a batch: a new payload for a numbered one, the filler's thread
// marked on it. Batch 0 waits until batch 1 is filled where another filler
// can fill it, so the two finish out of order.
class TestFill {
public:
    TestFill(size_t fillers, uint64_t batches) : _outOfOrder(fillers > 1), _batches(batches) {}

    std::string operator()(size_t, uint64_t number, TestBatch& batch, bool& last)
    {
        if (!batch.payload)
            batch.payload = std::make_unique<HandoverPayload>();
        batch.payload->filledOn = std::this_thread::get_id();
        batch.filledAs = number;
        if (_outOfOrder && number == 0) {
            while (!_firstFilled.load())
                std::this_thread::yield();
        }
        if (number == 1)
            _firstFilled = true;
        last = number + 1 == _batches;
        for (uint64_t failing : failAt)
            if (number == failing)
                return "batch " + std::to_string(number) + " failed";
        return "ok";
    }

    std::vector<uint64_t> failAt;

private:
    const bool _outOfOrder;
    const uint64_t _batches;
    std::atomic<bool> _firstFilled{false};
};

Handover::Fill FillOf(TestFill& fill)
{
    return [&fill](size_t filler, uint64_t number, TestBatch& batch, bool& last) {
        return fill(filler, number, batch, last);
    };
}

// Hands `batches` batches from a thread of its own; Hand's answers are kept.
class TestHander {
public:
    TestHander(Handover& handover, uint64_t batches)
        : _thread([this, &handover, batches] {
              for (uint64_t i = 0; i < batches; ++i) {
                  TestBatch batch;
                  batch.payload = std::make_unique<HandoverPayload>();
                  batch.handedAs = i;
                  if (!handover.Hand(std::move(batch))) {
                      refused = true;
                      break;
                  }
              }
              handover.Close();
          })
    {
    }
    ~TestHander() { _thread.join(); }
    std::atomic<bool> refused{false};

private:
    std::thread _thread;
};

// Takes every batch, giving each back; the numbers the fill was given.
std::vector<uint64_t> TakeAll(Handover& handover, Source source)
{
    std::vector<uint64_t> taken;
    TestBatch batch;
    while (handover.Take(batch)) {
        taken.push_back(batch.filledAs);
        if (source == Source::handed) {
            EXPECT_EQ(batch.handedAs, batch.filledAs);
        }
        handover.GiveBack(std::move(batch));
    }
    return taken;
}

std::vector<uint64_t> Numbers(uint64_t count)
{
    std::vector<uint64_t> numbers;
    for (uint64_t i = 0; i < count; ++i)
        numbers.push_back(i);
    return numbers;
}

struct HandoverCase {
    Source source;
    size_t fillers;
};

const HandoverCase kHandoverCases[] = {
    {Source::handed, 0}, {Source::handed, 1}, {Source::handed, 3},
    {Source::numbered, 0}, {Source::numbered, 1}, {Source::numbered, 3},
};

TEST(OrderedHandover, EveryBatchOnceInOrderWithinTheBoundFreedWhereFilled)
{
    constexpr uint64_t kBatches = 40;
    constexpr size_t kMostAlive = 4;
    for (const HandoverCase& c : kHandoverCases) {
        gHandoverCounts.mostAlive = 0;
        gHandoverCounts.freedElsewhere = 0;
        std::vector<uint64_t> taken;
        {
            TestFill fill(c.fillers, kBatches);
            Handover handover(c.source, c.fillers, kMostAlive, FillOf(fill), kBatches);
            EXPECT_EQ(handover.Fillers(), c.fillers);
            if (c.source == Source::handed && c.fillers == 0) {
                // With no thread, the test hands and takes in turn.
                for (uint64_t i = 0; i < kBatches; ++i) {
                    TestBatch batch;
                    batch.payload = std::make_unique<HandoverPayload>();
                    batch.handedAs = i;
                    ASSERT_TRUE(handover.Hand(std::move(batch)));
                    ASSERT_TRUE(handover.Take(batch));
                    taken.push_back(batch.filledAs);
                    handover.GiveBack(std::move(batch));
                }
                handover.Close();
                TestBatch after;
                EXPECT_FALSE(handover.Take(after));
            } else if (c.source == Source::handed) {
                TestHander hander(handover, kBatches);
                taken = TakeAll(handover, c.source);
            } else {
                taken = TakeAll(handover, c.source);
            }
            EXPECT_EQ(handover.Status(), "ok");
        }
        const std::string name = std::string(SourceName(c.source)) + ", " + std::to_string(c.fillers) + " fillers";
        EXPECT_EQ(taken, Numbers(kBatches)) << name;
        // A handed batch is alive in the hander's hands before Hand counts it.
        const int bound = static_cast<int>(kMostAlive) + (c.source == Source::handed ? 1 : 0);
        EXPECT_LE(gHandoverCounts.mostAlive.load(), bound) << name;
        EXPECT_EQ(gHandoverCounts.alive.load(), 0) << name;
        EXPECT_EQ(gHandoverCounts.freedElsewhere.load(), 0) << name;
    }
}

TEST(OrderedHandover, TheFirstFailureInNumberOrderEndsItWithNothingAfterItTaken)
{
    constexpr uint64_t kBatches = 30;
    for (const HandoverCase& c : kHandoverCases) {
        if (c.source == Source::handed && c.fillers == 0)
            continue;  // the hander would have to take in turn: the numbered case runs the same code
        std::vector<uint64_t> taken;
        std::string status;
        {
            TestFill fill(c.fillers, kBatches);
            fill.failAt = {9, 5};
            Handover handover(c.source, c.fillers, 4, FillOf(fill), kBatches);
            // The hander's Hand answers false once the failure is taken.
            std::unique_ptr<TestHander> hander;
            if (c.source == Source::handed)
                hander = std::make_unique<TestHander>(handover, kBatches);
            taken = TakeAll(handover, c.source);
            status = handover.Status();
        }
        const std::string name = std::string(SourceName(c.source)) + ", " + std::to_string(c.fillers) + " fillers";
        EXPECT_EQ(taken, Numbers(5)) << name;
        EXPECT_EQ(status, "batch 5 failed") << name;
        EXPECT_EQ(gHandoverCounts.alive.load(), 0) << name;
    }
}

// Batches 2 and 5 fail on two fillers at once, each timing forced: 2 first,
// 5 first (2 fails once 5's failure is recorded), and 5 only once the
// consumer has met the end at 2 and stopped. Whatever the timing, batch 2's
// failure is the one reported, nothing from 2 on is taken, and the fillers
// end with every batch freed.
TEST(OrderedHandover, OfTwoFailuresTheFirstInNumberOrderIsReportedWhicheverComesFirst)
{
    enum class Timing { inNumberOrder, inReverse, secondAfterTheConsumerStopped };
    const struct {
        const char* name;
        Timing timing;
    } timings[] = {
        {"in number order", Timing::inNumberOrder},
        {"in reverse", Timing::inReverse},
        {"the second once the consumer has stopped", Timing::secondAfterTheConsumerStopped},
    };
    constexpr uint64_t kBatches = 10;
    for (const auto& t : timings) {
        for (const Source source : {Source::handed, Source::numbered}) {
            const std::string name = std::string(t.name) + ", " + SourceName(source);
            std::atomic<Handover*> handed{nullptr};
            std::atomic<bool> fiveStarted{false};
            std::atomic<bool> consumerStopped{false};
            // Waits until the hand-over names the given failure as its status.
            auto awaitStatus = [&handed](const std::string& status) {
                while (!handed.load() || handed.load()->Status() != status)
                    std::this_thread::yield();
            };
            auto fill = [&](size_t, uint64_t number, TestBatch& batch, bool& last) -> std::string {
                if (!batch.payload)
                    batch.payload = std::make_unique<HandoverPayload>();
                batch.payload->filledOn = std::this_thread::get_id();
                batch.filledAs = number;
                last = number + 1 == kBatches;
                if (number == 2) {
                    while (!fiveStarted.load())
                        std::this_thread::yield();
                    if (t.timing == Timing::inReverse)
                        awaitStatus("batch 5 failed");
                    return "batch 2 failed";
                }
                if (number == 5) {
                    fiveStarted = true;
                    if (t.timing == Timing::inNumberOrder)
                        awaitStatus("batch 2 failed");
                    if (t.timing == Timing::secondAfterTheConsumerStopped)
                        while (!consumerStopped.load())
                            std::this_thread::yield();
                    return "batch 5 failed";
                }
                return "ok";
            };
            std::vector<uint64_t> taken;
            std::string status;
            {
                // Three fillers and room for every batch up to 5, so that 5 is
                // filled while 2 is.
                Handover handover(source, 3, 8, fill, kBatches);
                handed = &handover;
                std::unique_ptr<TestHander> hander;
                if (source == Source::handed)
                    hander = std::make_unique<TestHander>(handover, kBatches);
                taken = TakeAll(handover, source);
                consumerStopped = true;
                hander.reset();
                handover.End();
                status = handover.Status();
            }
            EXPECT_EQ(taken, Numbers(2)) << name;
            EXPECT_EQ(status, "batch 2 failed") << name;
            EXPECT_EQ(gHandoverCounts.alive.load(), 0) << name;
        }
    }
}

TEST(OrderedHandover, AFillThatThrowsIsThrownAgainByStatus)
{
    for (size_t fillers : {0u, 2u}) {
        Handover handover(Source::numbered, fillers, 3, [](size_t, uint64_t number, TestBatch& batch, bool& last) {
            batch.filledAs = number;
            if (number == 2)
                throw std::runtime_error("disk gone");
            last = number == 10;
            return std::string("ok");
        });
        EXPECT_EQ(TakeAll(handover, Source::numbered), Numbers(2)) << fillers << " fillers";
        EXPECT_THROW(handover.Status(), std::runtime_error) << fillers << " fillers";
    }
}

TEST(OrderedHandover, AHanderThatRefillsItsBatchesMakesNoMoreThanTheBound)
{
    constexpr size_t kMostAlive = 3;
    Handover handover(Source::handed, 0, kMostAlive, nullptr);
    std::atomic<int> made{0};
    std::thread hander([&] {
        for (uint64_t i = 0; i < 40; ++i) {
            TestBatch batch = handover.Reused();
            if (!batch.payload) {
                batch.payload = std::make_unique<HandoverPayload>();
                ++made;
            }
            batch.filledAs = i;
            handover.Hand(std::move(batch));
        }
        handover.Close();
    });
    std::vector<uint64_t> taken;
    TestBatch batch;
    while (handover.Take(batch)) {
        taken.push_back(batch.filledAs);
        // A slow consumer: the hander runs ahead and waits for batches back.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        handover.GiveBack(std::move(batch));
    }
    hander.join();
    EXPECT_EQ(taken, Numbers(40));
    EXPECT_LE(made.load(), static_cast<int>(kMostAlive));
}

TEST(OrderedHandover, AConsumerThatStopsEarlyLeavesNoSideWaiting)
{
    for (const HandoverCase& c : kHandoverCases) {
        if (c.source == Source::handed && c.fillers == 0)
            continue;
        const std::string name = std::string(SourceName(c.source)) + ", " + std::to_string(c.fillers) + " fillers";
        TestFill fill(c.fillers, UINT64_MAX);
        Handover handover(c.source, c.fillers, 3, FillOf(fill));
        // Numbered without end, or handed by far more than the bound: the
        // fillers and the hander wait for room when the consumer stops.
        std::unique_ptr<TestHander> hander;
        if (c.source == Source::handed)
            hander = std::make_unique<TestHander>(handover, 1000);
        TestBatch batch;
        for (uint64_t i = 0; i < 3; ++i) {
            ASSERT_TRUE(handover.Take(batch)) << name;
            EXPECT_EQ(batch.filledAs, i) << name;
            handover.GiveBack(std::move(batch));
        }
        handover.Stop();
        EXPECT_FALSE(handover.Take(batch)) << name;
        hander.reset();  // joins: its Hand answered false
        handover.End();
        EXPECT_EQ(gHandoverCounts.alive.load(), 0) << name;
    }
}

}  // namespace
