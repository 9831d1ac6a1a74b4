/*
 * Starts threads through StoppableThreads, each given as a body and a callback that asks it to
 * stop, and counts in atomics how many bodies ended and how many callbacks ran. Threads are
 * stopped either by the end of the owner's scope or by stop_all, after which the counts are read.
 */
#include "core/stoppable_threads.h"

#include <atomic>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

namespace tallowbox {
namespace {

TEST(StoppableThreads, TheOwnerAsksEveryThreadToStopAndWaitsForIt) {
    std::atomic<int> finished{0};
    std::atomic<int> stops{0};
    {
        StoppableThreads threads;
        for (int i = 0; i < 3; ++i) {
            auto stop = std::make_shared<std::atomic<bool>>(false);
            ASSERT_TRUE(threads.start(
                [stop, &finished] {
                    while (!stop->load()) std::this_thread::yield();
                    ++finished;
                },
                [stop, &stops] {
                    ++stops;
                    *stop = true;
                }));
        }
        // One that ends by itself is joined on a later start, and still asked at the end.
        ASSERT_TRUE(threads.start([&finished] { ++finished; }, [&stops] { ++stops; }));
    }
    // Three loops and the body that ends by itself make 4; the loops end only through their
    // callbacks.
    EXPECT_EQ(finished.load(), 4);
    EXPECT_EQ(stops.load(), 4);
}

TEST(StoppableThreads, StopAllLeavesTheOwnerReadyForMore) {
    StoppableThreads threads;
    std::atomic<int> ran{0};
    ASSERT_TRUE(threads.start([&ran] { ++ran; }, [] {}));
    threads.stop_all();
    EXPECT_EQ(ran.load(), 1);
    ASSERT_TRUE(threads.start([&ran] { ++ran; }, [] {}));
    threads.stop_all();
    EXPECT_EQ(ran.load(), 2);
}

}  // namespace
}  // namespace tallowbox
