#include "support/process_churn.h"

#include <cerrno>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tallowbox::testing {
namespace {

// A spawn shares this process's memory until the child's exec, where a fork copies its page tables
// (a sanitizer's build turns even a vfork into a fork, at many milliseconds each), so a large test
// process still makes thousands quickly. The program named is not there: the child ends as soon as
// its exec fails, without loading anything, and the spawn reaps it.
void start_and_reap_one() {
    static constexpr const char* kNoProgram = "/nonexistent/ends-at-once";
    char* argv[] = {const_cast<char*>(kNoProgram), nullptr};
    pid_t child = 0;
    (void)::posix_spawn(&child, kNoProgram, nullptr, nullptr, argv, nullptr);
}

}  // namespace

ProcessChurn::ProcessChurn(int count) : count_(count) {
    thread_ = std::thread([this] {
        for (int i = 0; i < count_; ++i) {
            start_and_reap_one();
            ended_.fetch_add(1);
        }
    });
}

ProcessChurn::~ProcessChurn() { thread_.join(); }

pid_t start_named_child(const std::string& name) {
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    pid_t child = ::fork();
    if (child == 0) {
        ::prctl(PR_SET_NAME, name.c_str());
        char byte = 1;
        (void)!::write(ready[1], &byte, 1);
        ::pause();
        ::_exit(0);
    }
    char byte = 0;
    ssize_t got = -1;
    if (child > 0) {
        do {
            got = ::read(ready[0], &byte, 1);
        } while (got < 0 && errno == EINTR);
    }
    ::close(ready[0]);
    ::close(ready[1]);
    if (got == 1) return child;
    end_named_child(child);
    return -1;
}

void end_named_child(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

}  // namespace tallowbox::testing
