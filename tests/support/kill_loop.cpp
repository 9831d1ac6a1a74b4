/*
 * Forks a child, lets SIGKILL end it, and reads the wait status to learn whether the kill did so.
 * In the loop the kill comes from outside: the child reports its first step through a pipe, then
 * the parent sleeps, kills, reaps and checks. For a chosen step it comes from inside: a watcher
 * set in the child counts file steps and raises the signal itself.
 */
#include "support/kill_loop.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "core/files/fs_error.h"

namespace tallowbox::testing {

namespace {

// The file steps the child may still take before it is killed.
int steps_before_the_kill = 0;

// Dies on the call that finds zero: with 2, two steps pass and the third is the kill.
void kill_at_the_counted_step(FsStep, const std::filesystem::path&) {
    if (steps_before_the_kill-- == 0) ::raise(SIGKILL);
}

// Runs in the child until it is killed; writes one byte to `ready` after the first step.
[[noreturn]] void repeat_until_killed(int round, const std::function<bool(int, int)>& repeat, int ready) {
    for (int i = 0;; ++i) {
        if (!repeat(round, i)) _exit(3);
        if (i == 0 && ::write(ready, "r", 1) != 1) _exit(4);
    }
}

}  // namespace

void kill_while_repeating(int rounds, const std::function<bool(int, int)>& repeat,
                          const std::function<void(int)>& check) {
    for (int round = 0; round < rounds; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            repeat_until_killed(round, repeat, ready[1]);
        }
        // If the parent kept this end open, the read below would never see end of file from a
        // child that died early.
        close(ready[1]);
        char byte = 0;
        bool stepped_once = ::read(ready[0], &byte, 1) == 1;  // end of file when the child died instead
        close(ready[0]);

        // Round 1 waits 1373 microseconds, round 14 waits 19222, and round 15 wraps to 595.
        std::this_thread::sleep_for(std::chrono::microseconds((round * 1'373) % 20'000));
        // A child that exited by itself is not reaped yet, so the kill still succeeds and the
        // status keeps its exit code.
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(stepped_once && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "round " << round << ": the child stopped on its own: " << status;
        check(round);
        // A fatal assertion in check returns from check alone, so the loop has to look for it.
        if (::testing::Test::HasFatalFailure()) return;
    }
}

bool killed_at_file_step(int at, const std::function<void()>& step) {
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        steps_before_the_kill = at;
        watch_fs_steps(&kill_at_the_counted_step);
        step();
        _exit(0);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return false;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace tallowbox::testing
