/*
 * Arms the kill inside a forked child only, then reads from the wait status whether SIGKILL ended
 * it.
 */
#include "support/kill_at_step.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/files/fs_error.h"

namespace tallowbox::testing {

bool killed_at_file_step(const std::filesystem::path& scope, int passes, const std::function<void()>& step) {
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        ScopedFsKill kill(scope, passes);
        step();
        // _exit skips the exit handlers and buffered output copied from the test process.
        _exit(0);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace tallowbox::testing
