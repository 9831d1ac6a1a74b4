#pragma once
// What the benchmarks share to time our code against a baseline doing the same work in the same
// run: the rounds alternate the order of the steps (the allocator's and the caches' state then
// favours neither), and each step reports the median of its rounds with the spread. A baseline
// program is started with an argv (no shell), its output discarded.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

using Clock = std::chrono::steady_clock;

inline double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// What the rounds time: the wall clock, or the processor time of this process's threads, which
// the other work of a shared machine does not lengthen (for steps that are all computing and
// system calls on cached files, never waiting on a device or another process).
enum class Timer { kWall, kProcessCpu };

inline double seconds_now(Timer timer) {
    if (timer == Timer::kWall) return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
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

// One step's times over the rounds, in round order. Empty when a round of the step failed.
struct Samples {
    std::vector<double> seconds;

    bool ok() const { return !seconds.empty(); }
    double median() const { return sorted()[seconds.size() / 2]; }
    double low() const { return sorted().front(); }
    double high() const { return sorted().back(); }

private:
    std::vector<double> sorted() const {
        std::vector<double> copy = seconds;
        std::sort(copy.begin(), copy.end());
        return copy;
    }
};

// Round by round, this step's time over the baseline's: quoted as a median with its spread, so
// a machine whose speed drifts during the run still compares like with like.
inline Samples ratios(const Samples& step, const Samples& baseline) {
    Samples out;
    for (std::size_t i = 0; i < step.seconds.size() && i < baseline.seconds.size(); ++i) {
        out.seconds.push_back(step.seconds[i] / baseline.seconds[i]);
    }
    return out;
}

// "12.34 ms (11.90-13.02)": the median and the lowest and highest round.
inline std::string in_ms(const Samples& samples) {
    char text[96];
    std::snprintf(text, sizeof text, "%.2f ms (%.2f-%.2f)", samples.median() * 1000, samples.low() * 1000,
                  samples.high() * 1000);
    return text;
}

// "0.83 (0.79-0.90)".
inline std::string as_ratio(const Samples& samples) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f (%.2f-%.2f)", samples.median(), samples.low(), samples.high());
    return text;
}

// Runs every step once per round, in the given order on even rounds and the reverse on odd ones,
// after one round that is not counted (it warms the caches, the allocator and the command
// workers as a running program has them); `before_step` runs untimed before every step, told
// which. A step returns false when it failed.
template <std::size_t N>
std::array<Samples, N> alternating_rounds(int rounds, const std::function<void(std::size_t step)>& before_step,
                                          const std::array<std::function<bool()>, N>& steps,
                                          Timer timer = Timer::kWall) {
    std::array<Samples, N> out;
    std::array<bool, N> failed{};
    for (int round = -1; round < rounds; ++round) {
        for (std::size_t k = 0; k < N; ++k) {
            const std::size_t i = round % 2 == 0 ? k : N - 1 - k;
            before_step(i);
            const double start = seconds_now(timer);
            if (!steps[i]()) failed[i] = true;
            if (round >= 0) out[i].seconds.push_back(seconds_now(timer) - start);
        }
    }
    for (std::size_t i = 0; i < N; ++i) {
        if (failed[i]) out[i].seconds.clear();
    }
    return out;
}

// The same with one preparation for every step.
template <std::size_t N>
std::array<Samples, N> alternating_rounds(int rounds, const std::function<void()>& before_each,
                                          const std::array<std::function<bool()>, N>& steps,
                                          Timer timer = Timer::kWall) {
    return alternating_rounds<N>(
        rounds, [&](std::size_t) { before_each(); }, steps, timer);
}

}  // namespace bench
