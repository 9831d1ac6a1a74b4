// Request lines of 50 MB piped into tallowbox-testhost --stdio (an unknown command, and a
// save_state after a load_state), each followed by a small request, against `cat` draining the same
// bytes from a pipe into /dev/null, measured in the same run; and the test host with only the small
// request, what starting it costs. Prints the medians with the lowest and highest round, the ratios
// round by round against `cat`, and the most memory the test host held for each.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/timing.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRounds = 5;
constexpr std::size_t kLineBytes = 50'000'000;

struct Piped {
    bool ok = false;
    long peak_kib = 0;  // the program's peak resident memory, when it was asked for
};

// The peak resident memory of a running process. Its resource usage once reaped would not do: a
// program started the way posix_spawn does inherits the peak of its parent.
long peak_kib(pid_t pid) {
    std::FILE* status = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (!status) return 0;
    long kib = 0;
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
        if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
    }
    std::fclose(status);
    return kib;
}

// Starts the program with the bytes on a pipe as its standard input and waits for it to end. With
// `last_answer`, its output is read until that text has come, and its peak memory taken then,
// while it still waits for input; otherwise its output is discarded.
Piped pipe_through(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& bytes,
                   const std::string& last_answer = {}) {
    int input[2];
    int output[2];
    if (::pipe2(input, O_CLOEXEC) != 0) return {};
    if (::pipe2(output, O_CLOEXEC) != 0) return {};
    std::vector<std::string> arg_copies = args;
    std::vector<char*> argv;
    for (auto& arg : arg_copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_copies = env;
    std::vector<char*> envp;
    for (auto& entry : env_copies) envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    if (last_answer.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    } else {
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    }
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    bool ok = spawned == 0;
    for (std::size_t at = 0; ok && at < bytes.size();) {
        const ssize_t n = ::write(input[1], bytes.data() + at, bytes.size() - at);
        ok = n > 0;
        if (ok) at += static_cast<std::size_t>(n);
    }
    Piped piped;
    if (ok && !last_answer.empty()) {
        std::string answers;
        char buffer[4096];
        ssize_t n = 0;
        while (answers.find(last_answer) == std::string::npos && (n = ::read(output[0], buffer, sizeof buffer)) > 0) {
            answers.append(buffer, static_cast<std::size_t>(n));
        }
        ok = answers.find(last_answer) != std::string::npos;
        piped.peak_kib = peak_kib(pid);
    }
    ::close(input[1]);
    ::close(output[0]);
    if (spawned != 0) return {};
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return {};
    piped.ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return piped;
}

std::string long_line(const std::string& start, const std::string& end) {
    return start + std::string(kLineBytes - start.size() - end.size(), 'x') + end + "\n";
}

}  // namespace

int main() {
    char pattern[] = "/tmp/tallowbox-bench-XXXXXX";
    if (!::mkdtemp(pattern)) return 1;
    const fs::path dir = pattern;
    const fs::path host = fs::read_symlink("/proc/self/exe").parent_path() / "tallowbox-testhost";
    const std::vector<std::string> host_args = {host.string(), "--stdio"};
    const std::vector<std::string> env = {"HOME=" + dir.string(), "XDG_DATA_HOME=" + (dir / "data").string(),
                                          "XDG_STATE_HOME=" + (dir / "state").string(), "PATH=/usr/bin:/bin"};

    const std::string small = "{\"id\":9,\"cmd\":\"load_state\"}\n";
    const std::string unknown = long_line(R"({"id":1,"cmd":"no_such_command","args":{"json":")", "\"}}") + small;
    const std::string save = "{\"id\":0,\"cmd\":\"load_state\"}\n" +
                             long_line(R"({"id":1,"cmd":"save_state","args":{"json":")", "\"}}") + small;

    std::array<long, 3> most_held{};
    auto host_step = [&](const std::string& bytes, long& held) {
        return [&, bytes_ptr = &bytes, held_ptr = &held] {
            Piped run = pipe_through(host_args, env, *bytes_ptr, "{\"id\":9,");
            *held_ptr = std::max(*held_ptr, run.peak_kib);
            return run.ok;
        };
    };
    const std::array<std::function<bool()>, 4> steps = {
        host_step(unknown, most_held[0]),
        host_step(save, most_held[1]),
        host_step(small, most_held[2]),
        [&] { return pipe_through({"cat"}, env, unknown).ok; },
    };
    const std::function<void()> nothing_before = [] {};
    const auto samples = bench::alternating_rounds(kRounds, nothing_before, steps);
    for (const auto& s : samples) {
        if (!s.ok()) {
            std::fprintf(stderr, "a step failed\n");
            return 1;
        }
    }
    const auto& cat = samples[3];
    std::printf("cat, %zu-byte line from a pipe: %s\n", kLineBytes, bench::in_ms(cat).c_str());
    const char* names[] = {"test host, unknown command of the same size", "test host, save_state of the same size",
                           "test host, one small request (its start)"};
    for (std::size_t i = 0; i < 3; ++i) {
        std::printf("%s: %s; ratio to cat %s; most memory held %ld KiB\n", names[i], bench::in_ms(samples[i]).c_str(),
                    bench::as_ratio(bench::ratios(samples[i], cat)).c_str(), most_held[i]);
    }
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return 0;
}
