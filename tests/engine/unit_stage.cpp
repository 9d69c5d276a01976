// Stage: the bounded hand-off between a render's threads; and the thread table.
#include "engine/core/Stage.h"
#include "engine/core/ThreadCounts.h"
#include "Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <numeric>
#include <thread>
#include <vector>

namespace {

// A stage of capacity three takes three pushes, then refuses a fourth through tryPush without
// taking the value, so extra still reads 9; pops return 0, 1, 2 in push order, and tryPop on the
// emptied stage gives nullopt.
TEST(Stage, KeepsOrderAndHoldsNoMoreThanItsCapacity)
{
    Stage<int> stage(3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(stage.push(i));
    int extra = 9;
    EXPECT_FALSE(stage.tryPush(extra));
    EXPECT_EQ(extra, 9);   // left with the caller
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(stage.pop(), i);
    EXPECT_EQ(stage.tryPop(), std::nullopt);
}

TEST(Stage, HowEachEndLooksToBothSides)
{
    // Each row ends a stage holding 1 and 2. Close keeps the queued items for the consumer, while
    // fail and cancel discard them, so drained is empty for those two.
    struct Case
    {
        const char* name;
        void (*end)(Stage<int>&);
        std::vector<int> drained;   // what the consumer still gets
        const char* why;            // why() afterwards
        bool failed, cancelled;
    };
    const Case cases[] = {
        {"close", [](Stage<int>& s) { s.close(); }, {1, 2}, "", false, false},
        {"close with a reason", [](Stage<int>& s) { s.close("bad data"); }, {1, 2}, "bad data", false, false},
        {"fail", [](Stage<int>& s) { s.fail("disk full"); }, {}, "disk full", true, false},
        {"cancel", [](Stage<int>& s) { s.cancel(); }, {}, "", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage<int> stage(4);
        stage.push(1);
        stage.push(2);
        c.end(stage);
        std::string why = "unchanged";
        EXPECT_FALSE(stage.push(3, &why));
        // A refused push writes the reason into its out-string only when the stage failed; after
        // close, even with a reason, the string keeps "unchanged".
        EXPECT_EQ(why, c.failed ? c.why : "unchanged");
        // For every kind of end, waitForRoom reports no room and shut reports true.
        EXPECT_FALSE(stage.waitForRoom());
        EXPECT_TRUE(stage.shut());
        std::vector<int> got;
        // pop yields nullopt once an ended stage is drained, and that ends the loop; without it
        // the loop would block here.
        while (std::optional<int> v = stage.pop())
            got.push_back(*v);
        EXPECT_EQ(got, c.drained);
        EXPECT_EQ(stage.why(), c.why);
        EXPECT_EQ(stage.failed(), c.failed);
        EXPECT_EQ(stage.cancelled(), c.cancelled);
    }
}

// Only the first fail sets why(); the later fail and the close with "third" leave it as "first".
TEST(Stage, TheFirstFailureIsKept)
{
    Stage<int> stage(2);
    stage.fail("first");
    stage.fail("second");
    stage.close("third");
    EXPECT_EQ(stage.why(), "first");
}

// Each end wakes a producer waiting for room and a consumer waiting for an
// item. The stages end only once both are known to wait; a thread that is
// not woken within the limit fails the test and is left behind, blocked.
TEST(Stage, EndingWakesBlockedProducersAndConsumers)
{
    constexpr auto kLimit = std::chrono::milliseconds(testkit::kWaitLimitMs);
    struct End
    {
        const char* name;
        void (*end)(Stage<int>&);
    };
    const End ends[] = {
        {"cancel", [](Stage<int>& s) { s.cancel(); }},
        {"fail", [](Stage<int>& s) { s.fail("x"); }},
        {"close", [](Stage<int>& s) { s.close(); }},
    };
    for (const End& e : ends) {
        SCOPED_TRACE(e.name);
        struct Shared
        {
            // Both stages hold one item at most: full gets 0 below, so the thread's push blocks,
            // and empty has nothing, so the other thread's pop blocks.
            Stage<int> full{1}, empty{1};
            std::promise<void> pushed, popped;
        };
        // The detached threads share ownership of this state, so it outlives the iteration if a
        // thread is never woken.
        auto s = std::make_shared<Shared>();
        s->full.push(0);
        std::future<void> pushed = s->pushed.get_future();
        std::future<void> popped = s->popped.get_future();
        std::thread([s] { s->full.push(1); s->pushed.set_value(); }).detach();
        std::thread([s] { s->empty.pop(); s->popped.set_value(); }).detach();
        // Ending the stages only after both threads show as waiting makes the end reach blocked
        // threads rather than race their arrival.
        ASSERT_TRUE(testkit::pollUntil([&] {
            return s->full.producersWaiting() > 0 && s->empty.consumersWaiting() > 0;
        }, "a producer and a consumer blocked"));
        ASSERT_EQ(s->full.producersWaiting(), 1);
        ASSERT_EQ(s->empty.consumersWaiting(), 1);
        e.end(s->full);
        e.end(s->empty);
        // A future not ready within kLimit means its thread stayed blocked, which fails the test.
        EXPECT_EQ(pushed.wait_for(kLimit), std::future_status::ready) << "the producer was not woken";
        EXPECT_EQ(popped.wait_for(kLimit), std::future_status::ready) << "the consumer was not woken";
    }
}

// A dropped item may reach the stage from its destructor (a clip closing
// hands its decoder on): it must not be destroyed under the stage's lock.
TEST(Stage, DropsItemsOutsideItsLock)
{
    struct Item
    {
        Stage<Item>* stage = nullptr;
        size_t* seen = nullptr;
        Item(Stage<Item>* s, size_t* n) : stage(s), seen(n) {}
        Item(Item&& o) noexcept : stage(std::exchange(o.stage, nullptr)), seen(o.seen) {}
        Item& operator=(Item&& o) noexcept
        {
            stage = std::exchange(o.stage, nullptr);
            seen = o.seen;
            return *this;
        }
        // A moved-from item has a null stage and adds nothing. Each of the two queued items adds
        // the stage's size at its destruction plus one, so seen ends at 2 only if the stage was
        // already empty when each was destroyed.
        ~Item()
        {
            if (stage)
                *seen += stage->size() + 1;
        }
    };
    // Pass 0 ends the stage by cancel, pass 1 by fail; both drop the queued items.
    for (int how = 0; how < 2; ++how) {
        size_t seen = 0;
        {
            Stage<Item> stage(4);
            stage.push(Item(&stage, &seen));
            stage.push(Item(&stage, &seen));
            if (how == 0)
                stage.cancel();
            else
                stage.fail("x");
            EXPECT_EQ(seen, 2u);   // both destroyed, the stage already empty
        }
    }
}

TEST(Stage, ManyProducersAndConsumersPassEveryItemOnce)
{
    constexpr int kProducers = 3, kConsumers = 4, kEach = 2000;
    // Items run from 1 to n = 3 × 2000 = 6000, so the count 6000 and the sum 6000 × 6001 / 2 =
    // 18003000 show each item arrived exactly once.
    Stage<int> stage(8, 4);
    std::atomic<long> sum = 0;
    std::atomic<int> count = 0;
    std::vector<std::thread> consumers;
    for (int c = 0; c < kConsumers; ++c)
        consumers.emplace_back([&] {
            while (std::optional<int> v = stage.pop()) {
                sum += *v;
                ++count;
            }
        });
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([&, p] {
            for (int i = 1; i <= kEach; ++i)
                stage.push(p * kEach + i);
        });
    for (std::thread& t : producers)
        t.join();
    // Closing only after every producer has joined lets no push be refused; the consumers drain
    // what remains, then get nullopt and exit.
    stage.close();
    for (std::thread& t : consumers)
        t.join();
    const long n = long(kProducers) * kEach;
    EXPECT_EQ(count, n);
    EXPECT_EQ(sum, n * (n + 1) / 2);
}

// One producer, one consumer woken in batches: the last items, fewer than a
// batch, still arrive once the stream is closed.
TEST(Stage, ABatchedConsumerGetsTheRestAtTheEnd)
{
    // The 21 items are two lots of eight plus five. The last five come through only because close
    // wakes the consumer with fewer than a batch waiting.
    Stage<int> stage(16, 8);
    std::vector<int> got;
    std::thread consumer([&] {
        while (std::optional<int> v = stage.pop())
            got.push_back(*v);
    });
    for (int i = 0; i < 21; ++i)
        stage.push(i);
    stage.close();
    consumer.join();
    std::vector<int> expected(21);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(got, expected);
}

TEST(ThreadCounts, EightCoresKeepTheTunedCountsAndOtherMachinesScale)
{
    const ThreadCounts eight = threadCountsFor(8);
    EXPECT_EQ(eight.decodeUpTo720p, 4);
    EXPECT_EQ(eight.decodeUpTo1080p, 6);
    EXPECT_EQ(eight.pictureWorkers, 3);
    EXPECT_EQ(eight.scalerSlices, 2);
    EXPECT_EQ(eight.aacSegments, 4);
    EXPECT_EQ(eight.x264Most, 12);

    // A 12-core machine gets the 8-core row, and zero or negative counts give one core.
    EXPECT_EQ(threadCountsFor(12).cores, 8);   // the row below
    EXPECT_EQ(threadCountsFor(0).cores, 1);
    EXPECT_EQ(threadCountsFor(-3).cores, 1);
    ThreadCounts before = threadCountsFor(1);
    // before holds the previous core count's row, so each step checks that no count shrinks as
    // cores grow.
    for (int cores = 1; cores <= 64; ++cores) {
        SCOPED_TRACE(cores);
        const ThreadCounts r = threadCountsFor(cores);
        EXPECT_LE(r.cores, cores);
        for (int n : {r.decodeUpTo720p, r.decodeUpTo1080p, r.pictureWorkers, r.scalerSlices,
                      r.aacSegments, r.x264Most})
            EXPECT_GE(n, 1);
        // No part gets fewer threads on a larger machine, nor a decoder of
        // small pictures more than one of large ones.
        EXPECT_GE(r.decodeUpTo720p, before.decodeUpTo720p);
        EXPECT_GE(r.decodeUpTo1080p, before.decodeUpTo1080p);
        EXPECT_GE(r.pictureWorkers, before.pictureWorkers);
        EXPECT_GE(r.aacSegments, before.aacSegments);
        EXPECT_LE(r.decodeUpTo720p, r.decodeUpTo1080p);
        before = r;
    }
}

} // namespace

namespace {

TEST(ThreadCounts, AnM4aExportIsCutIntoSegmentsOnlyWhereCoresAreFree)
{
    const ThreadCounts eight = threadCountsFor(8);
    struct Case
    {
        int idle, segments;
    };
    // On the eight-core row, segments follow the idle cores up to that row's aacSegments of 4 and
    // never drop below 1: idle 8 gives 4, idle 3 gives 3, idle 0 gives 1.
    for (const Case c : {Case{8, 4}, {5, 4}, {4, 4}, {3, 3}, {2, 2}, {1, 1}, {0, 1}}) {
        SCOPED_TRACE(c.idle);
        EXPECT_EQ(aacSegmentsFor(eight, c.idle), c.segments);
    }
    // A one-core machine gives one segment even with eight idle cores.
    EXPECT_EQ(aacSegmentsFor(threadCountsFor(1), 8), 1);
}

} // namespace
