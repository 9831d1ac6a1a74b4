// Start-up of the application against a bare WebKitGTK program that shows the same embedded page,
// in the same run: wall time from process start to the application frame painted in the window
// (the game rail is in the document and two animation frames have passed), and resident memory of
// the program with its web processes after 2 s idle. The bare window has no bridge, so its page
// shows the browser-preview frame, which has the same rail; one script waits for both. Rounds
// alternate which program starts first; prints the medians and their ratios, lower is better.
//
// Needs a display; from the build folder:
//   xvfb-run -a -s "-screen 0 1440x900x24" ./bench_shell_startup tallowbox-shell-probe tallowbox-bench-baseline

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

constexpr int kRounds = 7;
constexpr int kDeadlineMs = 90'000;

// Run by both programs once the page has loaded (the frame may already be there by then). Answers
// whether the page has the bridge, and the page's own clock at the paint.
constexpr const char* kFrameScript = R"(
const rail = () => document.querySelector('aside[aria-label="Game navigation"]');
if (!rail()) {
  await new Promise((resolve) => {
    const observer = new MutationObserver(() => {
      if (!rail()) return;
      observer.disconnect();
      resolve();
    });
    observer.observe(document, { childList: true, subtree: true });
  });
}
await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
return { bridge: window.__TALLOWBOX__?.inShell === true, pageMs: Math.round(performance.now()) };
)";

struct Measure {
    double answered_ms = 0;
    double page_ms = 0;  // the page's own clock at the paint, from its navigation start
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

// Reads lines from the child until one starts with `prefix`, and returns that line.
std::optional<std::string> wait_for(int fd, std::string& buffer, const std::string& prefix,
                                    Clock::time_point deadline) {
    while (Clock::now() < deadline) {
        for (auto end = buffer.find('\n'); end != std::string::npos; end = buffer.find('\n')) {
            std::string line = buffer.substr(0, end);
            buffer.erase(0, end + 1);
            if (line.rfind(prefix, 0) == 0) return line;
        }
        pollfd poller{fd, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (::poll(&poller, 1, static_cast<int>(std::max<long long>(left, 0))) <= 0) return std::nullopt;
        char chunk[4096];
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got <= 0) return std::nullopt;
        buffer.append(chunk, static_cast<std::size_t>(got));
    }
    return std::nullopt;
}

// One start of `program`; nothing when it failed, answered late, or its page did (or did not)
// have the bridge against `bridge`.
std::optional<Measure> measure(const std::string& program, bool bridge) {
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
    const auto answer = wait_for(out[0], buffer, "probe-", deadline);
    const double answered_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const std::string expected = bridge ? "\"bridge\":true" : "\"bridge\":false";
    if (!answer || answer->rfind("probe-result: ", 0) != 0 || answer->find(expected) == std::string::npos) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), answer ? answer->c_str() : "no answer in time");
    } else {
        Measure m;
        m.answered_ms = answered_ms;
        if (const auto at = answer->find("\"pageMs\":"); at != std::string::npos) {
            std::sscanf(answer->c_str() + at + 9, "%lf", &m.page_ms);
        }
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
        std::fprintf(
            stderr, "usage (with a display): bench_shell_startup <tallowbox-shell-probe> <tallowbox-bench-baseline>\n");
        return 2;
    }
    const fs::path work = fs::temp_directory_path() / ("tallowbox-bench-shell-" + std::to_string(::getpid()));
    fs::create_directories(work / "home");
    fs::create_directories(work / "run");
    fs::permissions(work / "run", fs::perms::owner_all);
    std::ofstream(work / "probe.js") << kFrameScript;
    ::setenv("HOME", (work / "home").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (work / "run").c_str(), 1);
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("XDG_STATE_HOME");
    ::setenv("TALLOWBOX_PROBE_SCRIPT", (work / "probe.js").c_str(), 1);
    ::setenv("TALLOWBOX_PROBE_LINGER_MS", "2000", 1);

    std::vector<double> app_ms, base_ms, app_page_ms, base_page_ms, app_rss, base_rss;
    for (int round = 0; round < kRounds; ++round) {
        // Alternating the order, so a cache warmed by the first start favours neither.
        std::optional<Measure> app, base;
        if (round % 2 == 0) {
            app = measure(argv[1], true);
            base = measure(argv[2], false);
        } else {
            base = measure(argv[2], false);
            app = measure(argv[1], true);
        }
        if (!app || !base) {
            fs::remove_all(work);
            return 1;
        }
        std::printf("round %d: %.0f ms, baseline %.0f ms\n", round + 1, app->answered_ms, base->answered_ms);
        std::fflush(stdout);
        app_ms.push_back(app->answered_ms);
        base_ms.push_back(base->answered_ms);
        app_page_ms.push_back(app->page_ms);
        base_page_ms.push_back(base->page_ms);
        app_rss.push_back(static_cast<double>(app->rss_kb));
        base_rss.push_back(static_cast<double>(base->rss_kb));
    }
    fs::remove_all(work);
    std::printf("start-up to the frame painted, %d rounds: median %.0f ms, baseline %.0f ms, ratio %.2f (goal 1.20)\n",
                kRounds, median(app_ms), median(base_ms), median(app_ms) / median(base_ms));
    std::printf("  the page's own clock at the paint (from its navigation start): %.0f ms, baseline %.0f ms\n",
                median(app_page_ms), median(base_page_ms));
    std::printf("shell memory at idle: %.1f MiB, baseline %.1f MiB, ratio %.2f\n", median(app_rss) / 1024,
                median(base_rss) / 1024, median(app_rss) / median(base_rss));
    return 0;
}
