#pragma once
// Reading the kernel's process accounting texts: /proc/<pid>/stat of one process and the first
// line of /proc/stat. Both come from outside the program (a process picks its own name, which
// stands inside the first), so nothing here trusts them.

#include <cstdint>
#include <optional>
#include <string_view>

namespace tallowbox::platform {

struct ProcPidStat {
    std::uint64_t cpu_ticks = 0;   // user plus kernel time, in clock ticks
    std::uint64_t start_time = 0;  // in clock ticks after boot
    std::uint64_t rss_pages = 0;
    std::uint64_t parent_pid = 0;  // 0 for a process the kernel started
    bool operator==(const ProcPidStat&) const = default;
};

// "pid (comm) state ppid ...": comm may itself hold ")" and spaces, so the fields are counted
// from the last ")". Nothing for a zombie or dead process, or when a field is missing or not a
// number.
std::optional<ProcPidStat> parse_proc_pid_stat(std::string_view text);

// The first line of /proc/stat, "cpu user nice system idle iowait irq softirq steal guest
// guest_nice": the first eight added up (guest time is already inside user time), in clock
// ticks; a field that is not a number counts as 0. Nothing when the line is not the "cpu" line.
std::optional<std::uint64_t> parse_proc_cpu_total(std::string_view text);

// A whole decimal field of those texts (or a pid folder's name); nothing for anything else.
std::optional<std::uint64_t> parse_proc_number(std::string_view text);

}  // namespace tallowbox::platform
