#pragma once
// What the benchmarks share to time our code against a baseline program in the same run. The
// baseline is started with an argv (no shell), its output discarded.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace bench {

using Clock = std::chrono::steady_clock;

inline double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs a program found on PATH; true when it started and exited with status 0.
inline bool run_program(const std::vector<std::string>& args) {
    std::vector<std::string> copies = args;
    std::vector<char*> argv;
    for (auto& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Mean seconds per run over `rounds` runs; negative when a run fails.
inline double time_program(const std::vector<std::string>& args, int rounds = 1) {
    auto start = Clock::now();
    for (int i = 0; i < rounds; ++i) {
        if (!run_program(args)) return -1;
    }
    return seconds_since(start) / rounds;
}

inline double median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// The median seconds of each of two steps over `rounds` rounds, which alternate the order of the
// steps so neither always runs first; `before_each` runs untimed before every step. Negative when a
// step fails (returns false).
template <class Prepare, class First, class Second>
std::pair<double, double> alternating_medians(int rounds, Prepare before_each, First first, Second second) {
    std::vector<double> firsts, seconds;
    auto timed = [&](auto& step, std::vector<double>& samples) {
        before_each();
        auto start = Clock::now();
        bool ok = step();
        samples.push_back(ok ? seconds_since(start) : -1e9);
    };
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
            timed(first, firsts);
            timed(second, seconds);
        } else {
            timed(second, seconds);
            timed(first, firsts);
        }
    }
    auto failed = [](const std::vector<double>& samples) {
        return std::any_of(samples.begin(), samples.end(), [](double s) { return s < 0; });
    };
    return {failed(firsts) ? -1 : median(firsts), failed(seconds) ? -1 : median(seconds)};
}

}  // namespace bench
