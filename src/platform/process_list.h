#pragma once
// The running processes of the system, with their CPU time and memory, and the CPU time the
// whole system has accounted. Games are found again by process name, never through a handle of
// a started process. On Linux this reads /proc; tests swap in their own list.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tallowbox::platform {

struct ProcessEntry {
    std::uint32_t pid = 0;
    std::string name;  // lossy UTF-8, as the system names the process ("valheim.exe")
    // When the process started, in the system's own units. Process ids are reused; a pid with
    // another start time is another process.
    std::uint64_t start_time = 0;
    std::chrono::microseconds cpu_time{0};  // kernel plus user time used so far
    std::uint64_t memory_bytes = 0;         // resident set (the working set)
    std::uint32_t parent_pid = 0;
    bool operator==(const ProcessEntry&) const = default;
};

struct ProcessSnapshot {
    std::vector<ProcessEntry> processes;  // the system's enumeration order; ended processes left out
    // Kernel, user and idle time the system has accounted over all logical processors.
    std::chrono::microseconds system_cpu_time{0};
    std::uint32_t logical_processors = 1;
};

class ProcessList {
public:
    virtual ~ProcessList() = default;
    virtual ProcessSnapshot snapshot() const = 0;
};

// /proc: the name from /proc/<pid>/comm (or the executable's file name where comm was cut at
// the kernel's 15 bytes), zombies skipped, a process that ends while it is read left out.
class ProcProcessList final : public ProcessList {
public:
    ProcessSnapshot snapshot() const override;
};

// The processes of a snapshot named `name` ignoring ASCII case, in enumeration order.
std::vector<ProcessEntry> processes_named(const ProcessSnapshot& snapshot, std::string_view name);

// The process list the program runs with; tests swap it with ScopedPlatform.
const ProcessList& process_list();

}  // namespace tallowbox::platform
