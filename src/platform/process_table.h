#pragma once
// A process-wide table of the system's processes for one game, behind its own lock. Every look
// refreshes it as a whole (ended processes drop out), so a game is found again by its name.
// Launches and status checks of the same game share one table; each game has its own.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>

#include "platform/process_list.h"

namespace tallowbox::platform {

// A process as a table found it. Process ids are reused, also by processes of the same name;
// the start time tells the process found from a later one given its id.
struct FoundProcess {
    std::uint32_t pid = 0;
    std::uint64_t start_time = 0;  // as ProcessEntry::start_time
    bool operator==(const FoundProcess&) const = default;
};

class ProcessTable {
public:
    // The first process named `name` (ASCII case ignored) in enumeration order.
    std::optional<FoundProcess> find_first_named(std::string_view name);
    // Whether the process `found` earlier still runs: its id, its start time and its name `name`
    // (ASCII case ignored) all match.
    bool is_running(const FoundProcess& found, std::string_view name);

private:
    std::mutex mutex_;
    ProcessSnapshot snapshot_;
};

// Looks for a process named `name` at once and then after every `interval` (the table's lock is
// released while sleeping) until `limit` whole seconds have passed; any matching process counts,
// also one that ran before the wait began. Nothing when the time is up.
std::optional<FoundProcess> wait_for_process_named(ProcessTable& table, std::string_view name,
                                                   std::chrono::seconds limit, std::chrono::milliseconds interval);

}  // namespace tallowbox::platform
