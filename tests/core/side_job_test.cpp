/*
 * Checks that a job's result reaches its caller whether the helper thread or the caller itself
 * runs it. Thread ids tell who ran a job, and promises fix the moment at which the helper has
 * begun one, so the outcomes don't hang on timing. The last test covers jobs destroyed without a
 * finish: one not begun never runs, one begun is waited for.
 */
#include "core/side_job.h"

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

namespace tallowbox {
namespace {

// Holds the helper thread until released, so the tests know who runs the next job.
struct BusyHelper {
    std::promise<void> started;
    std::promise<void> release;
    // Declared after both promises, since the job may start using them as soon as it is made.
    SideJob<int> job{[this] {
        started.set_value();
        release.get_future().wait();
        return 0;
    }};
    // Returns once the job is running, so the helper is taken before a test makes its own.
    BusyHelper() { started.get_future().wait(); }
    ~BusyHelper() {
        // Must come before finish, which would otherwise wait forever for a job that is itself
        // waiting for the release.
        release.set_value();
        job.finish();
    }
};

TEST(SideJob, FinishGivesTheResultWhoeverMadeIt) {
    for (int i = 0; i < 200; ++i) {
        SideJob<int> job([i] { return i * 2; });
        // Gives the helper a chance to take the odd jobs first, so that both ways of running are
        // likely met.
        if (i % 2) std::this_thread::yield();
        EXPECT_EQ(job.finish(), i * 2);
    }
}

TEST(SideJob, TheCallerMakesTheJobWhileTheHelperIsBusy) {
    BusyHelper busy;
    SideJob<std::thread::id> job([] { return std::this_thread::get_id(); });
    EXPECT_EQ(job.finish(), std::this_thread::get_id());
}

TEST(SideJob, AJobNotOfferedIsMadeByTheCaller) {
    for (int i = 0; i < 50; ++i) {
        // With false the job is not offered to the helper, so even after a yield the caller's own
        // thread id comes back.
        SideJob<std::thread::id> job([] { return std::this_thread::get_id(); }, false);
        std::this_thread::yield();
        EXPECT_EQ(job.finish(), std::this_thread::get_id());
    }
}

TEST(SideJob, FinishWaitsForAJobTheHelperHasBegun) {
    std::promise<void> started;
    std::atomic<bool> done = false;
    SideJob<std::thread::id> job([&] {
        started.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        done = true;
        return std::this_thread::get_id();
    });
    // Once the job has begun the caller can no longer take it over, so finish has to wait and the
    // id is the helper's.
    started.get_future().wait();
    EXPECT_NE(job.finish(), std::this_thread::get_id());
    EXPECT_TRUE(done);
}

TEST(SideJob, AnExceptionReachesTheCaller) {
    SideJob<int> job([]() -> int { throw std::runtime_error("refused"); });
    EXPECT_THROW(job.finish(), std::runtime_error);
}

TEST(SideJob, AnUnfinishedJobIsWithdrawnOrAwaited) {
    std::atomic<int> runs = 0;
    {
        BusyHelper busy;
        // Destroyed before the busy helper, being declared after it, so the job is withdrawn while
        // the helper is still held and the count stays 0.
        SideJob<int> withdrawn([&] { return ++runs; });
    }
    EXPECT_EQ(runs.load(), 0);

    std::promise<void> started;
    {
        SideJob<int> awaited([&] {
            started.set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return ++runs;
        });
        // The job is past its start when the scope ends, so the destructor has to wait out the
        // sleep; otherwise the count could still be 0 below.
        started.get_future().wait();
    }
    EXPECT_EQ(runs.load(), 1);
}

}  // namespace
}  // namespace tallowbox
