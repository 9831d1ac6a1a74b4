#include <atomic>
#include <future>
#include <stdexcept>

#include <gtest/gtest.h>

#include "ipc/async_runtime.h"
#include "ipc/worker_pool.h"

namespace tallowbox {
namespace {

TEST(WorkerPool, AJobThatWaitsDoesNotHoldUpTheNextOne) {
    ipc::WorkerPool pool("test", 4);
    std::promise<void> released;
    std::promise<void> first_done;
    pool.post([&] {
        released.get_future().wait();
        first_done.set_value();
    });
    pool.post([&] { released.set_value(); });
    first_done.get_future().wait();
    EXPECT_EQ(pool.thread_count(), 2u);
}

TEST(WorkerPool, NeverGrowsPastItsCapAndRunsEveryJobBeforeItIsGone) {
    std::atomic<int> ran = 0;
    {
        ipc::WorkerPool pool("test", 2);
        for (int i = 0; i < 50; ++i) pool.post([&] { ++ran; });
        EXPECT_LE(pool.thread_count(), 2u);
    }
    EXPECT_EQ(ran, 50);
}

TEST(WorkerPool, AJobThatThrowsLeavesThePoolWorking) {
    ipc::WorkerPool pool("test", 1);
    pool.post([] { throw std::runtime_error("boom"); });
    std::promise<int> next;
    pool.post([&] { next.set_value(7); });
    EXPECT_EQ(next.get_future().get(), 7);
}

TEST(AsyncRuntime, JoiningTellsAResultFromADeadWorker) {
    ipc::AsyncRuntime runtime;
    EXPECT_EQ(runtime.spawn_blocking([] { return 42; }).join(), 42);
    auto dead = runtime.spawn_blocking([]() -> int { throw std::runtime_error("worker died"); });
    EXPECT_EQ(dead.join(), std::nullopt);
}

}  // namespace
}  // namespace tallowbox
