#include "platform/process_list.h"

#include <filesystem>
#include <optional>

#include <unistd.h>

#include "core/files/file_handle.h"
#include "core/text/unicode.h"
#include "core/text/utf8.h"
#include "platform/proc_stat.h"
#include "platform/services.h"

namespace tallowbox::platform {
namespace {

namespace fs = std::filesystem;

// The kernel keeps at most this many bytes of a process name in comm.
constexpr std::size_t kCommLimit = 15;
// More than a stat line or a comm ever holds, and the whole first line of /proc/stat.
constexpr std::size_t kProcTextLimit = 4096;

// The first bytes of a /proc text. Plain reads that answer an error code: a process that ends
// while it is read makes the kernel fail the read (ESRCH), and a stream would throw on that.
std::optional<std::string> read_proc_text(const fs::path& file) {
    auto opened = open_for_reading(file);
    if (!opened) return std::nullopt;
    std::string text;
    char buffer[kProcTextLimit];
    while (text.size() < kProcTextLimit) {
        auto n = opened->read_some({buffer, kProcTextLimit - text.size()});
        if (!n) return std::nullopt;
        if (*n == 0) break;
        text.append(buffer, *n);
    }
    return text;
}

std::chrono::microseconds ticks_to_time(std::uint64_t ticks) {
    static const auto ticks_per_second = static_cast<std::uint64_t>(::sysconf(_SC_CLK_TCK));
    return std::chrono::microseconds(static_cast<std::int64_t>(ticks * 1'000'000 / ticks_per_second));
}

// comm is cut at 15 bytes; a longer name is then taken from the executable when it starts
// with the cut name (under Wine the executable is the loader, and comm stays).
std::string process_name(const fs::path& folder) {
    auto comm = read_proc_text(folder / "comm");
    if (!comm) return {};
    if (!comm->empty() && comm->back() == '\n') comm->pop_back();
    if (comm->size() == kCommLimit) {
        std::error_code error;
        auto exe = fs::read_symlink(folder / "exe", error);
        std::string exe_name = error ? std::string() : exe.filename().string();
        if (exe_name.size() > kCommLimit && exe_name.starts_with(*comm)) return utf8_lossy(exe_name);
    }
    return utf8_lossy(*comm);
}

std::optional<ProcessEntry> read_process(const fs::path& folder, std::uint32_t pid) {
    auto text = read_proc_text(folder / "stat");
    if (!text) return std::nullopt;
    auto stat = parse_proc_pid_stat(*text);
    if (!stat) return std::nullopt;
    static const long page_size = ::sysconf(_SC_PAGESIZE);
    ProcessEntry entry;
    entry.pid = pid;
    entry.name = process_name(folder);
    entry.start_time = stat->start_time;
    entry.cpu_time = ticks_to_time(stat->cpu_ticks);
    entry.memory_bytes = stat->rss_pages * static_cast<std::uint64_t>(page_size);
    entry.parent_pid = static_cast<std::uint32_t>(stat->parent_pid);
    return entry;
}

std::chrono::microseconds system_cpu_time() {
    auto text = read_proc_text("/proc/stat");
    if (!text) return {};
    return ticks_to_time(parse_proc_cpu_total(*text).value_or(0));
}

}  // namespace

ProcessSnapshot ProcProcessList::snapshot() const {
    ProcessSnapshot snapshot;
    snapshot.system_cpu_time = system_cpu_time();
    long processors = ::sysconf(_SC_NPROCESSORS_ONLN);
    snapshot.logical_processors = processors > 0 ? static_cast<std::uint32_t>(processors) : 1;
    std::error_code error;
    for (fs::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
        auto pid = parse_proc_number(it->path().filename().string());
        if (!pid || *pid == 0 || *pid > UINT32_MAX) continue;
        auto entry = read_process(it->path(), static_cast<std::uint32_t>(*pid));
        if (entry) snapshot.processes.push_back(std::move(*entry));
    }
    return snapshot;
}

std::vector<ProcessEntry> processes_named(const ProcessSnapshot& snapshot, std::string_view name) {
    std::vector<ProcessEntry> found;
    for (const auto& process : snapshot.processes) {
        if (equals_ignoring_ascii_case(process.name, name)) found.push_back(process);
    }
    return found;
}

const ProcessList& process_list() { return *services().processes; }

}  // namespace tallowbox::platform
