/*
 * Runs a test's body in a forked child without root rights and brings its string answer back
 * through a pipe. The parent hands over the tree while it is still root, then forks; the child
 * drops its rights, runs the body, writes the answer and exits with 0. The parent reads to the end
 * of the pipe, reaps the child, and passes the answer on only for exit status 0.
 */
#include "support/ordinary_user.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "core/files/later_removal.h"

namespace tallowbox::testing {
namespace {

namespace fs = std::filesystem;

// "nobody", as every Debian system has it.
constexpr uid_t kFallbackUser = 65534;

struct User {
    uid_t uid;
    gid_t gid;
};

User ordinary_user() {
    if (const auto* entry = ::getpwnam("nobody")) return {entry->pw_uid, entry->pw_gid};
    return {kFallbackUser, kFallbackUser};
}

void hand_to(const fs::path& tree, const User& user) {
    (void)::lchown(tree.c_str(), user.uid, user.gid);
    std::error_code error;
    for (fs::recursive_directory_iterator it(tree, error), end; !error && it != end; it.increment(error)) {
        (void)::lchown(it->path().c_str(), user.uid, user.gid);
    }
}

bool become(const User& user) {
    if (::getuid() != 0) return true;
    // The order matters: once setuid has given up root, setgroups and setgid would no longer be
    // permitted.
    return ::setgroups(0, nullptr) == 0 && ::setgid(user.gid) == 0 && ::setuid(user.uid) == 0 && ::getuid() != 0;
}

}  // namespace

std::optional<std::string> as_ordinary_user(const fs::path& tree, const std::function<std::string()>& body) {
    const auto user = ordinary_user();
    if (::getuid() == 0) hand_to(tree, user);
    // No thread of this process may hold a lock across the fork.
    wait_for_later_removals();
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return std::nullopt;
    // Output still buffered here would be copied into the child and could be written twice.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        ::close(pipe_ends[0]);
        if (!become(user)) ::_exit(2);
        const auto answer = body();
        std::size_t written = 0;
        while (written < answer.size()) {
            const auto n = ::write(pipe_ends[1], answer.data() + written, answer.size() - written);
            if (n <= 0) ::_exit(3);
            written += static_cast<std::size_t>(n);
        }
        wait_for_later_removals();
        ::_exit(0);
    }
    ::close(pipe_ends[1]);
    // The pipe is emptied before waitpid: an answer larger than the pipe's buffer would otherwise
    // block the child in write while the parent waited for it to end.
    std::string answer;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0) break;
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipe_ends[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return answer;
}

}  // namespace tallowbox::testing
