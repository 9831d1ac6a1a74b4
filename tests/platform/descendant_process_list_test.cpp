/*
 * Checks that a process list can be narrowed to what one process started, directly or through its
 * children. The first test runs descendants_of on hand-written lists; the second puts
 * DescendantProcessList over the real process list and compares a child of this process with an
 * unrelated process of the same name. Parent ids alone decide what is kept.
 */
#include "platform/descendant_process_list.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "support/process_churn.h"

namespace tallowbox::platform {
namespace {

std::vector<std::uint32_t> pids_of(const ProcessSnapshot& snapshot) {
    std::vector<std::uint32_t> pids;
    for (const auto& process : snapshot.processes) pids.push_back(process.pid);
    return pids;
}

ProcessEntry process(std::uint32_t pid, std::uint32_t parent, const char* name = "sh") {
    return ProcessEntry{.pid = pid, .name = name, .parent_pid = parent};
}

// Process 100 is the root in every case, and it is never part of the result.
TEST(DescendantsOf, KeepsWhatTheRootStartedAndWhatThoseStarted) {
    struct Case {
        const char* label;
        std::vector<ProcessEntry> processes;
        std::vector<std::uint32_t> kept;
    };
    // In the ended-parent case 155 is not in the list, so the chain from 160 breaks. In the loop
    // 300 and 301 name each other, so following parents must stop without reaching 100. In the
    // last case 105 stands before its parent 104, so a single pass from the top would miss it.
    const Case cases[] = {
        {"children and grandchildren, the root left out",
         {process(1, 0), process(100, 1), process(101, 100), process(102, 101, "valheim.exe")},
         {101, 102}},
        {"a game of another program",
         {process(1, 0), process(100, 1), process(200, 1, "valheim.exe"), process(201, 200, "kenshi_x64.exe")},
         {}},
        {"an orphan the root took over as subreaper", {process(100, 1), process(150, 100, "valheim.exe")}, {150}},
        {"a parent that ended while the list was read", {process(100, 1), process(160, 155)}, {}},
        {"a loop of reused ids", {process(100, 1), process(300, 301), process(301, 300)}, {}},
        {"the order of the list kept",
         {process(105, 104), process(100, 1), process(104, 100), process(103, 100)},
         {105, 104, 103}},
    };
    for (const auto& c : cases) {
        ProcessSnapshot snapshot{.processes = c.processes, .logical_processors = 4};
        auto kept = descendants_of(snapshot, 100);
        EXPECT_EQ(pids_of(kept), c.kept) << c.label;
        EXPECT_EQ(kept.logical_processors, 4u) << c.label;
    }
}

// A process of this name whose parent ended at once, as a game another program started.
pid_t start_foreign(const char* name) {
    // The pipe carries the game's id back, since only the middle process learns it from its own
    // fork.
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    pid_t middle = ::fork();
    if (middle == 0) {
        pid_t game = testing::start_named_child(name);
        (void)!::write(ready[1], &game, sizeof game);
        ::_exit(0);
    }
    pid_t game = -1;
    // Read only after a successful fork: this process still holds the write end, so with no child
    // to write, the read would block.
    if (middle > 0 && ::read(ready[0], &game, sizeof game) != sizeof game) game = -1;
    ::close(ready[0]);
    ::close(ready[1]);
    int status = 0;
    // Once the middle process is gone the game has a new parent, so its chain no longer leads
    // through a child of this process.
    if (middle > 0) ::waitpid(middle, &status, 0);
    return game;
}

TEST(DescendantProcessList, SeesItsOwnGameButNotAnotherProgramsOfTheSameName) {
    pid_t foreign = start_foreign("kenshi_x64.exe");
    ASSERT_GT(foreign, 0);
    pid_t own = testing::start_named_child("kenshi_x64.exe");
    ProcProcessList all;
    auto everything = processes_named(all.snapshot(), "kenshi_x64.exe");
    auto mine = processes_named(DescendantProcessList(all, static_cast<std::uint32_t>(::getpid())).snapshot(),
                                "kenshi_x64.exe");
    // Both lists are taken by now, so the processes end before the checks and a failed check
    // leaves none running. The foreign one is not our child and cannot be waited for.
    testing::end_named_child(own);
    ::kill(foreign, SIGKILL);
    ASSERT_GT(own, 0);
    auto has = [](const std::vector<ProcessEntry>& list, pid_t pid) {
        return std::any_of(list.begin(), list.end(),
                           [&](const ProcessEntry& e) { return e.pid == static_cast<std::uint32_t>(pid); });
    };
    EXPECT_TRUE(has(everything, foreign));
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0].pid, static_cast<std::uint32_t>(own));
    EXPECT_EQ(mine[0].parent_pid, static_cast<std::uint32_t>(::getpid()));
}

}  // namespace
}  // namespace tallowbox::platform
