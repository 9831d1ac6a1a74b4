// Start-up of the application against a bare WebKitGTK program that shows the same embedded page,
// in the same run: wall time from process start to the first answered command (app_info through
// the bridge; for the baseline, a script answered by the loaded page), and resident memory of the
// program with its web processes after 2 s idle. Prints both ratios; lower is better.
//
// Needs a display:
//   xvfb-run -a build/bench_shell_startup build/tallowbox-shell-probe build/tallowbox-bench-baseline

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRounds = 5;
constexpr int kDeadlineMs = 90'000;

struct Measure {
    double answered_ms = 0;
    long rss_kb = 0;
};

// Resident memory of the process and everything it started, in KiB.
long tree_rss_kb(pid_t root) {
    std::multimap<pid_t, pid_t> children;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int parent = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) == 2) {
            children.emplace(parent, std::stoi(name));
        }
    }
    long total = 0;
    std::vector<pid_t> pending{root};
    while (!pending.empty()) {
        const pid_t pid = pending.back();
        pending.pop_back();
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("VmRSS:", 0) == 0) total += std::atol(line.c_str() + 6);
        }
        auto [first, last] = children.equal_range(pid);
        for (auto it = first; it != last; ++it) pending.push_back(it->second);
    }
    return total;
}

// Reads lines from the child until one starts with `prefix`.
bool wait_for(int fd, std::string& buffer, const std::string& prefix, Clock::time_point deadline) {
    while (Clock::now() < deadline) {
        for (auto end = buffer.find('\n'); end != std::string::npos; end = buffer.find('\n')) {
            const std::string line = buffer.substr(0, end);
            buffer.erase(0, end + 1);
            if (line.rfind(prefix, 0) == 0) return true;
        }
        pollfd poller{fd, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (::poll(&poller, 1, static_cast<int>(std::max<long long>(left, 0))) <= 0) return false;
        char chunk[4096];
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got <= 0) return false;
        buffer.append(chunk, static_cast<std::size_t>(got));
    }
    return false;
}

std::optional<Measure> measure(const std::string& program) {
    int out[2];
    if (::pipe(out) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = 0;
    const auto start = Clock::now();
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return std::nullopt;
    }
    std::string buffer;
    const auto deadline = start + std::chrono::milliseconds(kDeadlineMs);
    std::optional<Measure> result;
    if (wait_for(out[0], buffer, "probe-result: ", deadline)) {
        Measure m;
        m.answered_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (wait_for(out[0], buffer, "probe-idle", deadline)) {
            m.rss_kb = tree_rss_kb(pid);
            result = m;
        }
    }
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    ::close(out[0]);
    return result;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || !std::getenv("DISPLAY")) {
        std::fprintf(stderr,
                     "usage (with a display): bench_shell_startup <tallowbox-shell-probe> <tallowbox-bench-baseline>\n");
        return 2;
    }
    const fs::path work = fs::temp_directory_path() / ("tallowbox-bench-shell-" + std::to_string(::getpid()));
    fs::create_directories(work / "home");
    fs::create_directories(work / "run");
    fs::permissions(work / "run", fs::perms::owner_all);
    std::ofstream(work / "probe.js") << "return await window.__TALLOWBOX__.invoke('app_info', {});\n";
    ::setenv("HOME", (work / "home").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (work / "run").c_str(), 1);
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("XDG_STATE_HOME");
    ::setenv("TALLOWBOX_PROBE_SCRIPT", (work / "probe.js").c_str(), 1);
    ::setenv("TALLOWBOX_PROBE_LINGER_MS", "2000", 1);

    std::vector<double> app_ms, base_ms, app_rss, base_rss;
    for (int round = 0; round < kRounds; ++round) {
        auto app = measure(argv[1]);
        auto base = measure(argv[2]);
        if (!app || !base) {
            std::fprintf(stderr, "a run did not answer in time\n");
            return 1;
        }
        app_ms.push_back(app->answered_ms);
        base_ms.push_back(base->answered_ms);
        app_rss.push_back(static_cast<double>(app->rss_kb));
        base_rss.push_back(static_cast<double>(base->rss_kb));
    }
    fs::remove_all(work);
    std::printf("shell start-up to first answer: %.0f ms, baseline %.0f ms, ratio %.2f\n", median(app_ms),
                median(base_ms), median(app_ms) / median(base_ms));
    std::printf("shell memory at idle: %.1f MiB, baseline %.1f MiB, ratio %.2f\n", median(app_rss) / 1024,
                median(base_rss) / 1024, median(app_rss) / median(base_rss));
    return 0;
}
