#include "core/jobs_in_order.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace tallowbox {

std::optional<std::size_t> run_jobs_in_order(std::size_t count, std::size_t threads,
                                             const std::function<bool(std::size_t)>& job) {
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> first_failure{count};
    auto work = [&] {
        for (std::size_t i = next++; i < count && i < first_failure.load(); i = next++) {
            if (job(i)) continue;
            auto seen = first_failure.load();
            while (i < seen && !first_failure.compare_exchange_weak(seen, i)) continue;
            return;
        }
    };
    {
        std::vector<std::jthread> helpers;
        for (std::size_t t = 1; t < std::min(threads, count); ++t) helpers.emplace_back(work);
        work();
    }
    const auto failed = first_failure.load();
    if (failed == count) return std::nullopt;
    return failed;
}

}  // namespace tallowbox
