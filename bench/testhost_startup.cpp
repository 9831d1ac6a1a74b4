// The test host as a whole process answering one app_info line (`tallowbox-testhost --stdio`, its
// request on standard input, its answer to /dev/null), against `cat /dev/null` in the same run:
// start, work and exit of each, wall time and the CPU time the system accounted to it. The rounds
// alternate which program goes first; each line gives the median with the lowest and highest
// round, and the ratio round by round. The data and log folders are the benchmark's own.
//
// From the build folder: ./bench_testhost_startup [path of tallowbox-testhost]

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/timing.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRounds = 41;

struct ProcessTimes {
    double wall = 0;
    double cpu = 0;
};

double seconds_of(const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; }

// Starts `args` with standard input from `input`, its output and errors discarded; its times once
// it exited with status 0.
std::optional<ProcessTimes> run_once(std::vector<std::string> args, const fs::path& input) {
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = bench::Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return std::nullopt;
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid) return std::nullopt;
    const double wall = bench::seconds_since(start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return ProcessTimes{wall, seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime)};
}

void print_line(const char* what, const bench::Samples& host, const bench::Samples& cat) {
    std::printf("tallowbox-testhost --stdio, one app_info, %s: median %s; cat /dev/null %s; ratio %s\n", what,
                bench::in_ms(host).c_str(), bench::in_ms(cat).c_str(),
                bench::as_ratio(bench::ratios(host, cat)).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path host = argc > 1 ? fs::path(argv[1])
                                   : fs::read_symlink("/proc/self/exe").parent_path() / "tallowbox-testhost";
    const auto root = fs::temp_directory_path() / ("tallowbox-bench-testhost-" + std::to_string(::getpid()));
    fs::create_directories(root);
    ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (root / "state").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    const auto request = root / "request.jsonl";
    std::ofstream(request) << R"({"id":1,"window":"main","origin":"app","cmd":"app_info","args":{}})" << '\n';

    bench::Samples host_wall, host_cpu, cat_wall, cat_cpu;
    // One round of each not counted: the data folder is made, and the programs are in the cache.
    for (int round = -1; round < kRounds; ++round) {
        for (int k = 0; k < 2; ++k) {
            const bool host_turn = (k == 0) == (round % 2 == 0);
            auto times = host_turn ? run_once({host.string(), "--stdio"}, request)
                                   : run_once({"cat", "/dev/null"}, request);
            if (!times) {
                std::fprintf(stderr, "%s failed\n", host_turn ? host.c_str() : "cat /dev/null");
                fs::remove_all(root);
                return 1;
            }
            if (round < 0) continue;
            (host_turn ? host_wall : cat_wall).seconds.push_back(times->wall);
            (host_turn ? host_cpu : cat_cpu).seconds.push_back(times->cpu);
        }
    }
    fs::remove_all(root);
    print_line("wall time", host_wall, cat_wall);
    print_line("CPU time", host_cpu, cat_cpu);
    return 0;
}
