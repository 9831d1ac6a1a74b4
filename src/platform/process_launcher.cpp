#include "platform/process_launcher.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/services.h"

namespace tallowbox::platform {
namespace {

// The process's environment with the added variables in place of any of the same name.
std::vector<std::string> environment_with(const std::vector<std::string>& added) {
    std::vector<std::string> environment;
    auto name_of = [](std::string_view entry) { return entry.substr(0, entry.find('=')); };
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view own(*entry);
        const bool replaced = std::any_of(added.begin(), added.end(),
                                          [&](const std::string& a) { return name_of(a) == name_of(own); });
        if (!replaced) environment.emplace_back(own);
    }
    environment.insert(environment.end(), added.begin(), added.end());
    return environment;
}

std::vector<char*> pointers_to(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (auto& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Starts `program` and reaps it when it ends.
Result<void, std::error_code> spawn_detached(const std::filesystem::path& program,
                                             const std::vector<std::string>& arguments,
                                             const std::vector<std::string>& added_environment) {
    std::vector<std::string> owned;
    owned.reserve(arguments.size() + 1);
    owned.push_back(program.string());
    owned.insert(owned.end(), arguments.begin(), arguments.end());
    auto argv = pointers_to(owned);
    auto environment = environment_with(added_environment);
    auto envp = pointers_to(environment);

    // The child inherits no descriptor of ours: its standard streams are /dev/null, since ours may
    // be a pipe a client reads to its end (the test host's answers), which a long-lived Steam would
    // hold open and write into; descriptors opened without O_CLOEXEC elsewhere (log files,
    // libraries) are closed.
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    int error = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    ::posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return fail(std::error_code(error, std::generic_category()));
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return {};
}

}  // namespace

Result<void, std::error_code> SpawnLauncher::start_detached(const std::filesystem::path& program,
                                                            const std::vector<std::string>& arguments,
                                                            const std::vector<std::string>& added_environment) const {
    return spawn_detached(program, arguments, added_environment);
}

const ProcessLauncher& process_launcher() { return *services().launcher; }

}  // namespace tallowbox::platform
