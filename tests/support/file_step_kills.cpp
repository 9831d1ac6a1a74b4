#include "support/file_step_kills.h"

#include <malloc.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/files/fs_error.h"
#include "core/files/later_removal.h"

namespace tallowbox::testing {

namespace {

namespace fs = std::filesystem;

bool is_within(const fs::path& path, const fs::path& scope) {
    auto [in_scope, in_path] = std::mismatch(scope.begin(), scope.end(), path.begin(), path.end());
    return in_scope == scope.end() || (in_scope->empty() && std::next(in_scope) == scope.end());
}

// Steps a kill can cut short: a write or copy part written, a removal of a tree part done.
bool can_be_cut_short(FsStep step) {
    return step == FsStep::kWrite || step == FsStep::kCopy || step == FsStep::kRemove;
}

// What a removal of `path` takes away, in the order it does: each folder's entries before it.
void add_in_removal_order(const fs::path& path, std::vector<fs::path>& order) {
    std::error_code error;
    if (fs::is_directory(fs::symlink_status(path, error))) {
        for (const auto& entry : fs::directory_iterator(path, error)) add_in_removal_order(entry.path(), order);
    }
    order.push_back(path);
}

// A removal killed part-way through: the first half of what it takes away is gone.
void remove_first_half(const fs::path& path) {
    std::vector<fs::path> order;
    add_in_removal_order(path, order);
    for (std::size_t i = 0; i < order.size() / 2; ++i) {
        std::error_code error;
        fs::remove(order[i], error);
    }
}

// Steps that may change what is on disk. A kill before any other (a read, a listing, a sync) leaves
// what a kill before the next of these leaves, so only these are points of the walk.
bool may_change(FsStep step) {
    static constexpr FsStep kReadsOnly[] = {FsStep::kRead,       FsStep::kList,      FsStep::kSync,
                                            FsStep::kSyncFolder, FsStep::kSyncDrive, FsStep::kStartWriteBack};
    return std::ranges::find(kReadsOnly, step) == std::end(kReadsOnly);
}

// A rename is asked about twice in a row on its thread, for each of its two names: one step.
bool second_name_of_a_rename(FsStep step) {
    thread_local bool first_name_seen = false;
    if (step != FsStep::kRename) return first_name_seen = false;
    first_name_seen = !first_name_seen;
    return !first_name_seen;
}

// What the child's watch stops at; set before the watch is.
struct Stop {
    KillPoint point;
    fs::path scope;
    int report = -1;
    std::atomic<int> seen = 0;
};
Stop* child_stop = nullptr;

void stop_at_point(FsStep step, const fs::path& path) {
    Stop& stop = *child_stop;
    if (second_name_of_a_rename(step) || !may_change(step) || !is_within(path, stop.scope)) return;
    if (stop.seen.fetch_add(1) + 1 != stop.point.step) return;
    const auto kind = static_cast<char>(step);
    if (::write(stop.report, &kind, 1) != 1) _exit(3);
    if (!stop.point.inside) raise(SIGKILL);
    if (step == FsStep::kRemove) {
        remove_first_half(path);
        raise(SIGKILL);
    }
    rlimit one_byte{1, 1};
    if (setrlimit(RLIMIT_FSIZE, &one_byte) != 0) _exit(4);
}

// Runs in the child: stops at the point, after telling the parent which kind of step it is.
[[noreturn]] void run_until(const KillPoint& point, const fs::path& scope, const std::function<void()>& run,
                            int report) {
    rlimit no_core{0, 0};
    if (setrlimit(RLIMIT_CORE, &no_core) != 0) _exit(2);
    signal(SIGXFSZ, SIG_DFL);
    Stop stop{point, scope, report};
    child_stop = &stop;
    watch_fs_steps(&stop_at_point);
    run();
    // A removal left for after the answer is part of the run (and its thread must end before the
    // child does).
    wait_for_later_removals();
    _exit(0);
}

struct RunEnd {
    std::optional<FsStep> stopped_at;  // the kind of step the point fell on, when the run came to it
    bool killed = false;
    bool failed = false;
};

RunEnd failed_run() {
    RunEnd end;
    end.failed = true;
    return end;
}

RunEnd run_to(KillPoint& point, const fs::path& scope, const std::function<void()>& run) {
    // A removal's thread that is gone in the child must not hold the queue's lock there.
    wait_for_later_removals();
    // Every page the parent holds is copied on its next write after a fork: free ones go first.
    malloc_trim(0);
    int report[2];
    if (pipe(report) != 0) return failed_run();
    pid_t child = fork();
    if (child < 0) return failed_run();
    if (child == 0) {
        close(report[0]);
        run_until(point, scope, run, report[1]);
    }
    close(report[1]);
    RunEnd end;
    char kind = 0;
    // End of file without a byte: the child ended before the point.
    if (::read(report[0], &kind, 1) == 1) end.stopped_at = static_cast<FsStep>(kind);
    close(report[0]);
    int status = 0;
    if (waitpid(child, &status, 0) != child) return failed_run();
    end.killed = WIFSIGNALED(status) && (WTERMSIG(status) == SIGKILL || (point.inside && WTERMSIG(status) == SIGXFSZ));
    point.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    end.failed = !end.killed && !point.finished;
    if (end.failed) ADD_FAILURE() << point.describe() << ": the child ended otherwise, status " << status;
    return end;
}

}  // namespace

std::string KillPoint::describe() const {
    return (inside ? "killed inside file step " : "killed before file step ") + std::to_string(step) +
           (finished ? " (ran to the end first)" : "");
}

int kill_at_every_file_step(const fs::path& scope, const std::function<void()>& run,
                            const std::function<void(const KillPoint&)>& check) {
    int kills = 0;
    for (int step = 1;; ++step) {
        KillPoint before{.step = step};
        const auto end = run_to(before, scope, run);
        if (end.failed) return kills;
        check(before);
        if (::testing::Test::HasFatalFailure() || before.finished) return kills;
        ++kills;
        if (!end.stopped_at || !can_be_cut_short(*end.stopped_at)) continue;
        KillPoint inside{.step = step, .inside = true};
        const auto cut = run_to(inside, scope, run);
        if (cut.failed) return kills;
        check(inside);
        if (::testing::Test::HasFatalFailure()) return kills;
        if (cut.killed) ++kills;
    }
}

bool killed_before_file_step(const fs::path& scope, int step, const std::function<void()>& run) {
    KillPoint point{.step = step};
    return run_to(point, scope, run).killed;
}

KeptFolder::KeptFolder(fs::path folder) : folder_(std::move(folder)) {
    fs::copy(folder_, kept_ / "copy", fs::copy_options::recursive | fs::copy_options::copy_symlinks);
}

void KeptFolder::put_back() const {
    fs::remove_all(folder_);
    fs::copy(kept_ / "copy", folder_, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
}

}  // namespace tallowbox::testing
