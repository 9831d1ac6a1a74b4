#include "core/jobs_in_order.h"

#include <future>
#include <optional>

#include <gtest/gtest.h>

namespace tallowbox {
namespace {

constexpr std::size_t kThreads = 4;

// A job that fails while an earlier one is still under way: the earlier failure is the one answered,
// as one thread meeting the jobs in turn would have answered it. Asked of a list known whole and of
// one still growing while its first jobs run, as a copy's walk grows it.
TEST(JobsInOrder, TheFirstFailureInTheListsOrderIsAnsweredWhicheverFailsFirst) {
    constexpr std::size_t kEarly = 3;
    constexpr std::size_t kLate = 7;
    constexpr std::size_t kJobs = 200;
    for (const bool growing : {false, true}) {
        std::promise<void> late_failed;
        auto late_has_failed = late_failed.get_future().share();
        auto job = [&](std::size_t i) {
            if (i == kLate) {
                late_failed.set_value();
                return false;
            }
            // The early job fails only once the late one has.
            if (i == kEarly) {
                late_has_failed.wait();
                return false;
            }
            return true;
        };
        std::optional<std::size_t> failed;
        if (growing) {
            JobsInOrder jobs(kThreads);
            for (std::size_t i = 0; i < kJobs; ++i) jobs.add([&job, i] { return job(i); });
            failed = jobs.finish();
        } else {
            failed = run_jobs_in_order(kJobs, kThreads, job);
        }
        EXPECT_EQ(failed, kEarly) << growing;
    }
}

}  // namespace
}  // namespace tallowbox
