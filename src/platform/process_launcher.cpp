#include "platform/process_launcher.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/services.h"

namespace tallowbox::platform {
namespace {

// Starts `program` and reaps it when it ends.
Result<void, std::error_code> spawn_detached(const std::filesystem::path& program,
                                             const std::vector<std::string>& arguments) {
    std::vector<std::string> owned;
    owned.reserve(arguments.size() + 1);
    owned.push_back(program.string());
    owned.insert(owned.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& argument : owned) argv.push_back(argument.data());
    argv.push_back(nullptr);

    // Descriptors opened without O_CLOEXEC elsewhere (log files, libraries) must not leak into
    // the child either: it inherits only 0, 1 and 2.
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    int error = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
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
                                                            const std::vector<std::string>& arguments) const {
    return spawn_detached(program, arguments);
}

const ProcessLauncher& process_launcher() { return *services().launcher; }

}  // namespace tallowbox::platform
