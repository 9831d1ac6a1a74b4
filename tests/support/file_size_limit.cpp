/*
 * Each limited step gets its own forked child, so the lowered limits and changed signal handling
 * end with that child and the test process keeps its own. One runner collects the step's text
 * through a pipe and passes it on only after a zero exit; the other judges by the wait status
 * alone. Two small helpers turn a result or a folder into a value a test can compare.
 */
#include "support/file_size_limit.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/files/leftover_temporaries.h"

namespace tallowbox::testing {

std::string under_file_size_limit(std::uint64_t limit_bytes, const std::function<std::string()>& step) {
    int answer[2];
    if (pipe(answer) != 0) return "child failed";
    pid_t child = fork();
    if (child < 0) return "child failed";
    if (child == 0) {
        close(answer[0]);
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{limit_bytes, limit_bytes};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
        std::string text = step();
        // The file size limit does not apply to a pipe, so an answer longer than limit_bytes still
        // gets through.
        for (std::size_t done = 0; done < text.size();) {
            ssize_t n = ::write(answer[1], text.data() + done, text.size() - done);
            if (n <= 0) _exit(3);
            done += static_cast<std::size_t>(n);
        }
        _exit(0);
    }
    // The read loop below ends at end of file, which comes only once the parent's own copy of the
    // write end is closed too.
    close(answer[1]);
    std::string text;
    char buffer[4096];
    // Reading comes before waitpid because a child with more text than the pipe holds blocks in
    // write until someone reads.
    for (ssize_t n; (n = ::read(answer[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(answer[0]);
    int status = 0;
    bool exited = waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return exited ? text : "child failed";
}

bool killed_writing_past(std::uint64_t limit_bytes, const std::function<void()>& step) {
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        // An ignored signal stays ignored across a fork, so the default is set here whatever the
        // caller had.
        signal(SIGXFSZ, SIG_DFL);
        rlimit no_core{0, 0};
        rlimit limit{limit_bytes, limit_bytes};
        if (setrlimit(RLIMIT_CORE, &no_core) != 0 || setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
        step();
        _exit(0);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ;
}

std::string answer_of(const Result<void>& result) { return std::string(result ? "ok" : result.error().code); }

bool holds_temporaries(const std::filesystem::path& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (is_atomic_replace_temporary(entry.path().filename().native())) return true;
    }
    return false;
}

}  // namespace tallowbox::testing
