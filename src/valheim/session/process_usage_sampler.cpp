/*
 * Turns cumulative processor times into percentages by comparing each snapshot with the
 * measurement kept for the same pid and start time, and swaps in the new measurements once the
 * whole snapshot has been read.
 */
#include "valheim/session/process_usage_sampler.h"

#include "platform/process_list.h"
#include "platform/services.h"

namespace tallowbox {
namespace {

constexpr auto kRenewAfter = std::chrono::milliseconds(200);

// With 500 ms of process time against 4,000 ms of system time on 8 processors this gives 0.125 *
// 100 * 8 = 100. A system time that has not advanced gives 0 instead of a division by zero.
float cpu_share(std::chrono::microseconds process_time, std::chrono::microseconds system_time,
                std::uint32_t logical_processors) {
    if (system_time.count() <= 0 || process_time.count() < 0) return 0;
    return static_cast<float>(static_cast<double>(process_time.count()) / static_cast<double>(system_time.count()) *
                              100.0 * logical_processors);
}

}  // namespace

void ProcessUsageSampler::refresh() {
    auto snapshot = platform::process_list().snapshot();
    auto now = platform::clock().steady_now();
    std::unordered_map<std::uint32_t, Measurement> measured;
    processes_.clear();
    processes_.reserve(snapshot.processes.size());
    for (const auto& process : snapshot.processes) {
        Measurement current{process.start_time, process.cpu_time, snapshot.system_cpu_time, now, 0};
        auto previous = measurements_.find(process.pid);
        if (previous != measurements_.end() && previous->second.start_time == process.start_time) {
            const Measurement& before = previous->second;
            if (now - before.taken > kRenewAfter) {
                current.cpu_percent = cpu_share(process.cpu_time - before.cpu_time,
                                                snapshot.system_cpu_time - before.system_cpu_time,
                                                snapshot.logical_processors);
            } else {
                // Keeps the old times together with the old figure. Storing the new times here
                // would restart the 200 ms interval at each call, and fast polling would never
                // renew the figure.
                current = before;
            }
        }
        processes_.push_back({process.pid, process.name, current.cpu_percent, process.memory_bytes});
        measured.insert_or_assign(process.pid, current);
    }
    measurements_ = std::move(measured);
}

}  // namespace tallowbox
