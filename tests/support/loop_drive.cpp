#include "support/loop_drive.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdint>
#include <fstream>
#include <vector>

extern char** environ;

namespace tallowbox::testing {

namespace {

namespace fs = std::filesystem;

// Runs a program found on PATH, its output discarded; whether it exited with status 0.
bool run(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

LoopDrive::LoopDrive(const fs::path& folder, int megabytes) {
    image_ = folder / "drive.img";
    fs::create_directories(folder);
    { std::ofstream(image_, std::ios::binary); }
    fs::resize_file(image_, static_cast<std::uintmax_t>(megabytes) << 20);
    if (!run({"mkfs.ext4", "-q", "-F", image_.string()})) {
        unavailable_ = "mkfs.ext4 could not make a file system in an image";
        return;
    }
    mount(folder);
}

void LoopDrive::mount(const fs::path& folder) {
    mounted_ = folder / "mounted";
    fs::create_directories(mounted_);
    // The loop device goes when the drive is unmounted.
    if (!run({"mount", "-t", "ext4", "-o", "loop", image_.string(), mounted_.string()})) {
        unavailable_ = "this system does not let a test mount an image through a loop device";
        return;
    }
    is_mounted_ = true;
}

LoopDrive::~LoopDrive() {
    if (is_mounted_) (void)run({"umount", mounted_.string()});
}

std::unique_ptr<LoopDrive> LoopDrive::copy_as_on_disk(const fs::path& folder) const {
    std::unique_ptr<LoopDrive> copy(new LoopDrive());
    copy->image_ = folder / "drive.img";
    fs::create_directories(folder);
    // The image file holds what the loop device has written: the file system's own cache is not in it.
    std::error_code error;
    fs::copy_file(image_, copy->image_, error);
    if (error) {
        copy->unavailable_ = "the image could not be copied: " + error.message();
        return copy;
    }
    copy->mount(folder);
    return copy;
}

}  // namespace tallowbox::testing
