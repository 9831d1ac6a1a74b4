/*
 * Tests the reading of running processes at two levels. ProcProcessList is run against the real
 * /proc with children forked or spawned here, which are ended before the checks that could stop a
 * test early. ProcessTable and wait_for_process_named run on a fake list and a fake clock, so
 * ninety seconds of waiting pass without real delay and the number of looks can be counted
 * exactly.
 */
#include "platform/process_list.h"

#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "platform/process_table.h"
#include "platform/services.h"
#include "support/fake_clock.h"
#include "support/fake_process_list.h"
#include "support/process_churn.h"
#include "support/temp_dir.h"

namespace tallowbox::platform {
namespace {

namespace fs = std::filesystem;

// Returns a copy, so the entry stays valid when the snapshot was a temporary.
std::optional<ProcessEntry> find_pid(const ProcessSnapshot& snapshot, pid_t pid) {
    for (const auto& process : snapshot.processes) {
        if (process.pid == static_cast<std::uint32_t>(pid)) return process;
    }
    return std::nullopt;
}

// Waits (bounded) until /proc shows `pid` in the state or with the comm the test expects.
bool proc_file_settles(pid_t pid, const std::string& file, const std::string& wanted_substring) {
    // Up to 5000 looks with a sleep of at least 1 ms between them, so about five seconds or more
    // before giving up.
    for (int i = 0; i < 5000; ++i) {
        if (testing::read_file_text("/proc/" + std::to_string(pid) + "/" + file).find(wanted_substring) !=
            std::string::npos) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// The wait collects the child so that no zombie stays behind. It also serves for a child that is
// already a zombie, where the signal changes nothing.
void end_child(pid_t pid) {
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

TEST(ProcProcessList, SeesThisProcessWithMemoryAndTheSystemTotals) {
    auto snapshot = ProcProcessList().snapshot();
    auto self = find_pid(snapshot, ::getpid());
    ASSERT_TRUE(self);
    // The name is exactly 15 characters, the most that comm can hold, so it arrives uncut.
    EXPECT_EQ(self->name, "tallowbox_tests");
    EXPECT_GT(self->memory_bytes, 0u);
    EXPECT_GT(self->start_time, 0u);
    EXPECT_GT(snapshot.system_cpu_time.count(), 0);
    EXPECT_GE(snapshot.logical_processors, 1u);
}

TEST(ProcProcessList, NamesAProcessByItsCommAndSkipsZombies) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t renamed = ::fork();
    ASSERT_GE(renamed, 0);
    if (renamed == 0) {
        ::prctl(PR_SET_NAME, "Valheim.exe");
        // Sent only after the rename, so once the parent has read this byte the new name is in
        // /proc.
        char byte = 1;
        (void)!::write(ready[1], &byte, 1);
        ::pause();
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);

    pid_t zombie = ::fork();
    ASSERT_GE(zombie, 0);
    if (zombie == 0) ::_exit(0);
    // The child is left uncollected on purpose, which keeps it a zombie. In stat the state letter
    // follows the parenthesis that closes the name, hence ") Z ".
    ASSERT_TRUE(proc_file_settles(zombie, "stat", ") Z "));

    auto snapshot = ProcProcessList().snapshot();
    auto found = find_pid(snapshot, renamed);
    EXPECT_FALSE(find_pid(snapshot, zombie));
    // Both children end before the assertion on found, which would otherwise leave the paused one
    // running.
    end_child(renamed);
    end_child(zombie);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, "Valheim.exe");
    // Asked for in lower case although the process is called Valheim.exe. Other processes on the
    // machine may share the name, so the test looks for its own id among the matches.
    auto named = processes_named(snapshot, "valheim.exe");
    EXPECT_TRUE(std::any_of(named.begin(), named.end(), [&](const ProcessEntry& entry) {
        return entry.pid == static_cast<std::uint32_t>(renamed);
    }));
}

TEST(ProcProcessList, TakesALongNameFromTheExecutableWhereCommWasCut) {
    testing::TempDir dir;
    // Linux cuts comm to 15 characters, so this name of 28 shows there as "valheim_dedicat". The
    // program is copied, not just renamed while running, so that the executable's path carries the
    // full name.
    auto program = dir / "valheim_dedicated_server.exe";
    fs::copy_file("/bin/sleep", program);
    fs::permissions(program, fs::perms::owner_all);
    std::string path = program.string();
    std::string seconds = "60";
    char* argv[] = {path.data(), seconds.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, path.c_str(), nullptr, nullptr, argv, nullptr), 0);
    // Waits until comm shows the start of the new name, so the snapshot does not see the child
    // before it runs the copied program.
    bool settled = proc_file_settles(child, "comm", "valheim_dedica");
    auto found = find_pid(ProcProcessList().snapshot(), child);
    end_child(child);
    ASSERT_TRUE(settled);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, "valheim_dedicated_server.exe");
}

TEST(ProcProcessList, ScansWhileThousandsOfProcessesComeAndGoWithoutThrowing) {
    // Not a game's name: tests of game launches may run beside this one.
    pid_t witness = testing::start_named_child("churn-witness");
    ASSERT_GT(witness, 0);
    int scans = 0;
    int missed = 0;
    {
        // The churn lives in its own block so that it is over before the witness is ended.
        testing::ProcessChurn churn(3000);
        while (!churn.done()) {
            ProcessSnapshot snapshot;
            EXPECT_NO_THROW(snapshot = ProcProcessList().snapshot());
            ++scans;
            // The witness and this process live through every scan, so a scan that lacks either
            // has lost an entry while others came and went.
            if (!find_pid(snapshot, witness) || !find_pid(snapshot, ::getpid())) ++missed;
        }
    }
    testing::end_named_child(witness);
    // Without at least one scan, the count of zero misses below would prove nothing.
    EXPECT_GT(scans, 0);
    EXPECT_EQ(missed, 0);
}

TEST(ProcessesNamed, ComparesTheWholeNameIgnoringAsciiCaseOnly) {
    ProcessSnapshot snapshot;
    // Only ids 1 and 2 match: 3 is longer, 4 lacks the extension, and 5 has a two-byte UTF-8
    // letter in place of the a.
    for (auto [pid, name] : std::initializer_list<std::pair<std::uint32_t, const char*>>{
             {1, "valheim.exe"}, {2, "VALHEIM.EXE"}, {3, "valheim.exe2"}, {4, "valheim"}, {5, "v\xC3\xA1lheim.exe"}}) {
        snapshot.processes.push_back(ProcessEntry{pid, name});
    }
    auto named = processes_named(snapshot, "Valheim.exe");
    ASSERT_EQ(named.size(), 2u);
    EXPECT_EQ(named[0].pid, 1u);
    EXPECT_EQ(named[1].pid, 2u);
}

// The fakes are declared before scoped, which takes their addresses, and the table comes last so
// that it is made while they are in place.
class ProcessTableTest : public ::testing::Test {
protected:
    testing::FakeProcessList processes;
    testing::FakeClock clock;
    ScopedPlatform scoped{Services{.clock = &clock, .processes = &processes}};
    ProcessTable table;
};

TEST_F(ProcessTableTest, FindsTheFirstMatchAndChecksOneProcessByIdAndName) {
    processes.add({7, "steam"});
    processes.add({9, "VALHEIM.exe", 900});
    processes.add({3, "valheim.exe"});
    // First means first in the list, not the lowest id: 9 was added before 3.
    EXPECT_EQ(table.find_first_named("valheim.exe"), (FoundProcess{9, 900}));
    EXPECT_TRUE(table.is_running(FoundProcess{3, 0}, "valheim.exe"));
    EXPECT_FALSE(table.is_running(FoundProcess{7, 0}, "valheim.exe"));
    EXPECT_FALSE(table.is_running(FoundProcess{4, 0}, "valheim.exe"));
    processes.remove(3);
    EXPECT_FALSE(table.is_running(FoundProcess{3, 0}, "valheim.exe"));
}

TEST_F(ProcessTableTest, AProcessFoundEarlierRunsOnlyWithItsIdStartTimeAndName) {
    struct Case {
        const char* label;
        ProcessEntry now;  // what runs under the found process's id at the check
        bool running;
    };
    // Start time is what tells a process from a later one that got the same id; the id alone may
    // be reused.
    const FoundProcess found{40, 1200};
    const Case cases[] = {
        {"the same process", {40, "KENSHI_X64.exe", 1200}, true},
        {"its id reused by one of the same name", {40, "kenshi_x64.exe", 5300}, false},
        {"its id reused by another program", {40, "bash", 5300}, false},
        {"another name at the same start time", {40, "bash", 1200}, false},
        {"gone", {41, "kenshi_x64.exe", 1200}, false},
    };
    for (const auto& c : cases) {
        // Replaces the whole list, so the case's process is the only one running.
        processes.set({.processes = {c.now}});
        EXPECT_EQ(table.is_running(found, "kenshi_x64.exe"), c.running) << c.label;
    }
}

TEST_F(ProcessTableTest, WaitLooksAtOnceThenEveryIntervalUntilTheProcessAppears) {
    // The hook runs before a snapshot with the number already taken, so the process appears just
    // in time for the third look.
    processes.before_snapshot = [this](int taken) {
        if (taken == 2) processes.add({42, "valheim.exe"});
    };
    auto start = clock.steady;
    EXPECT_EQ(wait_for_process_named(table, "valheim.exe", std::chrono::seconds(90), std::chrono::milliseconds(500)),
              (FoundProcess{42, 0}));
    EXPECT_EQ(processes.snapshots_taken(), 3);
    // Looks at 0, 500 and 1000 ms: the first comes without a wait, so three looks take two
    // intervals.
    EXPECT_EQ(clock.steady - start, std::chrono::milliseconds(1000));
}

TEST_F(ProcessTableTest, WaitGivesUpWhenNinetyWholeSecondsHavePassed) {
    EXPECT_FALSE(
        wait_for_process_named(table, "valheim.exe", std::chrono::seconds(90), std::chrono::milliseconds(500)));
    // 90 s at 500 ms gives looks from 0 to 89.5 s, which is 180; there is none at the 90 s mark
    // itself.
    EXPECT_EQ(processes.snapshots_taken(), 180);
}

TEST_F(ProcessTableTest, AProcessRunningBeforeTheWaitSatisfiesItAtOnce) {
    processes.add({5, "valheim.exe", 77});
    EXPECT_EQ(wait_for_process_named(table, "valheim.exe", std::chrono::seconds(90), std::chrono::milliseconds(500)),
              (FoundProcess{5, 77}));
    // A single snapshot means the wait returned on its first look.
    EXPECT_EQ(processes.snapshots_taken(), 1);
}

}  // namespace
}  // namespace tallowbox::platform
