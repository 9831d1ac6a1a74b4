#include "support/file_step_kills.h"

#include <malloc.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/files/fs_error.h"
#include "core/files/later_removal.h"
#include "support/kill_points.h"

namespace tallowbox::testing {

namespace {

namespace fs = std::filesystem;

bool is_within(const fs::path& path, const fs::path& scope) {
    auto [in_scope, in_path] = std::mismatch(scope.begin(), scope.end(), path.begin(), path.end());
    return in_scope == scope.end() || (in_scope->empty() && std::next(in_scope) == scope.end());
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

// Whether a kill inside the step leaves what no kill before a step leaves: a write or copy part
// written, a removal of a tree part done (there is none in a removal of one file or an empty folder).
bool can_be_cut_short(FsStep step, const fs::path& path) {
    if (step == FsStep::kWrite || step == FsStep::kCopy) return true;
    if (step != FsStep::kRemove) return false;
    std::vector<fs::path> order;
    add_in_removal_order(path, order);
    return order.size() > 1;
}

// How the child counts its steps: all as one, its own thread's apart from the others', or not at all,
// telling each to the parent (a walk's first run).
enum class Count { kAll, kByThread, kTellEach };

// What the child's watch stops at; set before the watch is.
using CountFrom = std::function<bool(FsStep, const fs::path&)>;

struct Stop {
    KillPoint point;
    fs::path scope;
    int report = -1;
    Count count = Count::kAll;
    // Steps are counted only after the first this holds for, where set.
    CountFrom after;
    std::atomic<bool> counting = !after;
    std::thread::id own = std::this_thread::get_id();
    std::atomic<int> seen = 0;
    std::atomic<int> seen_in_track[3] = {0, 0, 0};
};
Stop* child_stop = nullptr;

StepTrack track_of(const Stop& stop, FsStep step) {
    if (step == FsStep::kCopy) return StepTrack::kCopies;
    return std::this_thread::get_id() == stop.own ? StepTrack::kOwnThread : StepTrack::kOtherThreads;
}

void tell(const Stop& stop, const std::string& message) {
    if (message.size() > PIPE_BUF || ::write(stop.report, message.data(), message.size()) != ssize_t(message.size())) {
        _exit(5);
    }
}

void add_path(std::string& message, const fs::path& path) {
    const auto length = static_cast<std::uint16_t>(path.native().size());
    message.append(reinterpret_cast<const char*>(&length), sizeof length);
    message += path.native();
}

// A step as the first run saw it, told once a rename's second name is known too.
void tell_seen(const Stop& stop, const SeenStep& seen) {
    std::string message{static_cast<char>(seen.kind), seen.stood, seen.cuttable, static_cast<char>(seen.track)};
    add_path(message, seen.path);
    add_path(message, seen.renamed_from);
    tell(stop, message);
}

void tell_each(const Stop& stop, FsStep step, const fs::path& path, bool second_name) {
    thread_local std::optional<SeenStep> renaming;
    if (second_name) {
        if (renaming) {
            renaming->renamed_from = path;
            tell_seen(stop, *renaming);
        }
        renaming.reset();
        return;
    }
    std::error_code error;
    SeenStep seen{step,
                  path,
                  {},
                  fs::exists(fs::symlink_status(path, error)),
                  can_be_cut_short(step, path),
                  track_of(stop, step)};
    if (step == FsStep::kRename) {
        renaming = std::move(seen);
    } else {
        tell_seen(stop, seen);
    }
}

bool at_point(Stop& stop, FsStep step) {
    if (stop.count == Count::kAll) return stop.seen.fetch_add(1) + 1 == stop.point.step;
    const auto track = track_of(stop, step);
    auto& seen = stop.seen_in_track[static_cast<int>(track)];
    return seen.fetch_add(1) + 1 == stop.point.step && track == stop.point.track;
}

void stop_at_point(FsStep step, const fs::path& path) {
    Stop& stop = *child_stop;
    const bool second_name = second_name_of_a_rename(step);
    if (stop.count == Count::kTellEach && second_name) tell_each(stop, step, path, true);
    if (second_name || !may_change(step) || !is_within(path, stop.scope)) return;
    if (stop.count == Count::kTellEach) return tell_each(stop, step, path, false);
    if (!stop.counting) {
        if (stop.after(step, path)) stop.counting = true;
        return;
    }
    if (!at_point(stop, step)) return;
    const bool cuttable = can_be_cut_short(step, path);
    tell(stop, {static_cast<char>(step), cuttable});
    if (!stop.point.inside || !cuttable) raise(SIGKILL);
    if (step == FsStep::kRemove) {
        remove_first_half(path);
        raise(SIGKILL);
    }
    rlimit one_byte{1, 1};
    if (setrlimit(RLIMIT_FSIZE, &one_byte) != 0) _exit(4);
}

// Runs in the child: stops at the point, after telling the parent which kind of step it is.
[[noreturn]] void run_until(const KillPoint& point, Count count, const fs::path& scope,
                            const std::function<void()>& run, int report, const CountFrom& after) {
    rlimit no_core{0, 0};
    if (setrlimit(RLIMIT_CORE, &no_core) != 0) _exit(2);
    signal(SIGXFSZ, SIG_DFL);
    Stop stop{point, scope, report, count, after};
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
    bool cuttable = false;             // and whether a kill inside it leaves something of its own
    bool killed = false;
    bool failed = false;
};

RunEnd failed_run() {
    RunEnd end;
    end.failed = true;
    return end;
}

// A child started on `run`, and the read end of what it tells.
struct Child {
    pid_t pid = -1;
    int told = -1;
};

std::optional<Child> start_child(const KillPoint& point, Count count, const fs::path& scope,
                                 const std::function<void()>& run, const CountFrom& after = {}) {
    // A removal's thread that is gone in the child must not hold the queue's lock there.
    wait_for_later_removals();
    // Every page the parent holds is copied on its next write after a fork: free ones go first.
    malloc_trim(0);
    int report[2];
    if (pipe(report) != 0) return std::nullopt;
    pid_t child = fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        close(report[0]);
        run_until(point, count, scope, run, report[1], after);
    }
    close(report[1]);
    return Child{child, report[0]};
}

RunEnd run_to(KillPoint& point, const fs::path& scope, const std::function<void()>& run, Count count = Count::kAll,
              const CountFrom& after = {}) {
    const auto child = start_child(point, count, scope, run, after);
    if (!child) return failed_run();
    RunEnd end;
    char said[2] = {};
    // End of file without a word: the child ended before the point.
    if (::read(child->told, said, sizeof said) == sizeof said) {
        end.stopped_at = static_cast<FsStep>(said[0]);
        end.cuttable = said[1] != 0;
    }
    close(child->told);
    int status = 0;
    if (waitpid(child->pid, &status, 0) != child->pid) return failed_run();
    end.killed = WIFSIGNALED(status) && (WTERMSIG(status) == SIGKILL || (point.inside && WTERMSIG(status) == SIGXFSZ));
    point.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    end.failed = !end.killed && !point.finished;
    if (end.failed) ADD_FAILURE() << point.describe() << ": the child ended otherwise, status " << status;
    return end;
}

// Reads what a first run told of its steps until it ends.
std::vector<SeenStep> read_seen(int told) {
    std::string all;
    char buffer[4096];
    for (ssize_t n; (n = ::read(told, buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        all.append(buffer, static_cast<std::size_t>(n));
    }
    std::vector<SeenStep> steps;
    std::size_t at = 0;
    const auto path_at = [&] {
        std::uint16_t length = 0;
        std::memcpy(&length, all.data() + at, sizeof length);
        at += sizeof length;
        fs::path path(all.substr(at, length));
        at += length;
        return path;
    };
    while (at + 4 <= all.size()) {
        SeenStep step{static_cast<FsStep>(all[at]),       {}, {}, all[at + 1] != 0, all[at + 2] != 0,
                      static_cast<StepTrack>(all[at + 3])};
        at += 4;
        step.path = path_at();
        step.renamed_from = path_at();
        steps.push_back(std::move(step));
    }
    return steps;
}

// The steps of a run to the end, which is checked as such; none when it did not end so.
std::optional<std::vector<SeenStep>> first_run(const fs::path& scope, const std::function<void()>& run,
                                               const std::function<void(const KillPoint&)>& check) {
    KillPoint end{.finished = true};
    const auto child = start_child(end, Count::kTellEach, scope, run);
    if (!child) return std::nullopt;
    auto steps = read_seen(child->told);
    close(child->told);
    int status = 0;
    if (waitpid(child->pid, &status, 0) != child->pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << "the walk's first run did not run to its end: status " << status;
        return std::nullopt;
    }
    end.step = static_cast<int>(std::ranges::count(steps, StepTrack::kOwnThread, &SeenStep::track)) + 1;
    check(end);
    return steps;
}

}  // namespace

constexpr const char* kTrackNames[] = {"", " of another thread", " among the copies"};

std::string KillPoint::describe() const {
    return (inside ? "killed inside file step " : "killed before file step ") + std::to_string(step) +
           kTrackNames[static_cast<int>(track)] + (finished ? " (ran to the end first)" : "");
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
        if (!end.stopped_at || !end.cuttable) continue;
        KillPoint inside{.step = step, .inside = true};
        const auto cut = run_to(inside, scope, run);
        if (cut.failed) return kills;
        check(inside);
        if (::testing::Test::HasFatalFailure()) return kills;
        if (cut.killed) ++kills;
    }
}

int kill_at_distinct_file_steps(const fs::path& scope, const std::function<void()>& run,
                                const std::function<void(const KillPoint&)>& check, const WalkPoints& points) {
    const auto steps = first_run(scope, run, check);
    if (!steps || ::testing::Test::HasFatalFailure()) return 0;
    int kills = 0;
    for (auto point : distinct_points(*steps, points)) {
        const auto end = run_to(point, scope, run, Count::kByThread);
        if (end.failed) return kills;
        if (point.finished) ADD_FAILURE() << point.describe() << ": the run took fewer steps than its first run";
        check(point);
        if (::testing::Test::HasFatalFailure() || point.finished) return kills;
        ++kills;
    }
    return kills;
}

bool killed_before_file_step(const fs::path& scope, int step, const std::function<void()>& run) {
    KillPoint point{.step = step};
    return run_to(point, scope, run).killed;
}

bool killed_before_file_step_after(const fs::path& scope, const std::function<bool(FsStep, const fs::path&)>& after,
                                   int step, const std::function<void()>& run) {
    KillPoint point{.step = step};
    return run_to(point, scope, run, Count::kAll, after).killed;
}

KeptFolder::KeptFolder(fs::path folder) : folder_(std::move(folder)) {
    fs::copy(folder_, kept_ / "copy", fs::copy_options::recursive | fs::copy_options::copy_symlinks);
}

void KeptFolder::put_back() const {
    fs::remove_all(folder_);
    fs::copy(kept_ / "copy", folder_, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
}

}  // namespace tallowbox::testing
