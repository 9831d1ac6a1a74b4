#pragma once
// The CPU and memory use of every process, kept in ValheimStorage's process_usage_sampler between
// resource looks: a CPU figure is the difference between two looks, so the sampler must outlive
// them. Separate from the Valheim process table, which only answers "is it there".

#include <chrono>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace tallowbox {

struct ProcessUsage {
    std::uint32_t pid = 0;
    std::string name;
    // Processor time used since the previous measurement over the time the whole system accounted
    // meanwhile, times 100 and the number of logical processors: 100 is one processor fully busy.
    float cpu_percent = 0;
    std::uint64_t memory_bytes = 0;  // resident (the working set)
};

class ProcessUsageSampler {
public:
    // Reads every process anew (ended ones drop out). A process's CPU figure is renewed only when
    // more than 200 ms have passed since its previous measurement; until then the previous figure
    // stands. A process seen for the first time reports 0 until its second measurement.
    void refresh();

    // The processes of the last refresh, in the system's enumeration order.
    const std::vector<ProcessUsage>& processes() const { return processes_; }

private:
    struct Measurement {
        std::uint64_t start_time = 0;  // tells a reused pid from the process measured before
        std::chrono::microseconds cpu_time{0};
        std::chrono::microseconds system_cpu_time{0};
        std::chrono::steady_clock::time_point taken{};
        float cpu_percent = 0;
    };

    std::unordered_map<std::uint32_t, Measurement> measurements_;
    std::vector<ProcessUsage> processes_;
};

}  // namespace tallowbox
