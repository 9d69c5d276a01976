// Calls queued from worker threads to an object on the UI thread: they run
// there, in the order each thread queued them, with their captures intact;
// a call whose receiver is gone is destroyed without running. Under the
// thread sanitizer (test.sh's stage) a capture made on a worker and read or
// freed on the UI thread without a visible hand-over is reported here.

#include "engine/adapter/QueuedCall.h"
#include "Wait.h"

#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kWorkers = 4;
constexpr int kCalls = 200;

struct Arrival
{
    int worker = 0;
    int index = 0;
    bool onUiThread = false;
    bool intact = false;
};

std::string label(int worker, int index)
{
    return "worker " + std::to_string(worker) + " call " + std::to_string(index);
}

} // namespace

TEST(QueuedCall, CallsFromWorkersRunOnTheReceiversThreadInOrderWithTheirCaptures)
{
    QObject receiver;
    QThread* const ui = QThread::currentThread();
    std::vector<Arrival> arrivals;   // UI thread only
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back([&, w] {
            for (int i = 0; i < kCalls; ++i) {
                // Heap captures, built here and read and freed there.
                std::vector<int> numbers(size_t(i % 7 + 1), i);
                queueCall(&receiver, [&, w, i, text = label(w, i), numbers = std::move(numbers)] {
                    const bool intact = text == label(w, i)
                        && numbers == std::vector<int>(size_t(i % 7 + 1), i);
                    arrivals.push_back({w, i, QThread::currentThread() == ui, intact});
                });
            }
        });
    // Served while the workers still run: joining them first would order
    // everything they did before the calls run.
    const bool all = testkit::runUntil([&] { return arrivals.size() == size_t(kWorkers * kCalls); },
                                       "every queued call");
    for (std::thread& t : workers)
        t.join();
    ASSERT_TRUE(all);
    ASSERT_EQ(arrivals.size(), size_t(kWorkers * kCalls));
    std::vector<int> next(kWorkers, 0);
    for (const Arrival& a : arrivals) {
        EXPECT_TRUE(a.onUiThread) << label(a.worker, a.index);
        EXPECT_TRUE(a.intact) << label(a.worker, a.index);
        EXPECT_EQ(a.index, next[size_t(a.worker)]++) << "out of order from worker " << a.worker;
    }
}

TEST(QueuedCall, ACallWhoseReceiverIsGoneIsDestroyedWithoutRunning)
{
    auto held = std::make_shared<std::string>("captured");
    int ran = 0;
    std::thread worker;
    {
        QObject receiver;
        worker = std::thread([&] {
            for (int i = 0; i < kCalls; ++i)
                queueCall(&receiver, [&ran, held, text = label(0, i)] { ran += int(text.size()); });
        });
        // Every call waits with its capture (the worker is not joined yet,
        // for the reason above).
        EXPECT_TRUE(testkit::pollUntil([&] { return held.use_count() == 1 + kCalls; },
                                       "every call queued"));
    }   // the receiver goes with its calls still queued
    EXPECT_EQ(held.use_count(), 1);
    worker.join();
    testkit::deliverPosted();
    EXPECT_EQ(ran, 0);
}
