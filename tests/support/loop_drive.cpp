#include "support/loop_drive.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string_view>
#include <vector>

extern char** environ;

namespace tallowbox::testing {

namespace {

namespace fs = std::filesystem;

// A program a format needs, and the Debian package that has it.
struct NeededProgram {
    std::string_view program;
    std::string_view package;
};

// How a drive of each format is made and mounted.
struct FormatTools {
    DriveFormat format;
    std::vector<std::string> make;  // makes the file system in the image named after these
    std::string mount_type;
    std::vector<NeededProgram> needs;
    std::string_view refused;  // why, when the system does not let the test mount the drive
};

const FormatTools& tools_for(DriveFormat format) {
    static const std::array<FormatTools, 3> kTools = {{
        {DriveFormat::kExt4,
         {"mkfs.ext4", "-q", "-F"},
         "ext4",
         {{"mkfs.ext4", "e2fsprogs"}},
         "this system does not let a test mount an image through a loop device"},
        {DriveFormat::kExfat,
         {"mkfs.exfat"},
         "exfat-fuse",
         {{"mkfs.exfat", "exfatprogs"}, {"mount.exfat-fuse", "exfat-fuse"}},
         "this system does not let a test mount an exFAT image through FUSE on a loop device"},
        // A quick format: the image is new, so its sectors need no clearing.
        {DriveFormat::kNtfs,
         {"mkfs.ntfs", "-q", "-F", "-f"},
         "ntfs-3g",
         {{"mkfs.ntfs", "ntfs-3g"}, {"mount.ntfs-3g", "ntfs-3g"}},
         "this system does not let a test mount an NTFS image through FUSE on a loop device"},
    }};
    return *std::ranges::find(kTools, format, &FormatTools::format);
}

// Whether `program` is in a folder of PATH or of /sbin, where mount looks for a format's helper.
bool installed(std::string_view program) {
    const char* path = std::getenv("PATH");
    const std::string folders = std::string(path ? path : "") + ":/sbin:/usr/sbin";
    for (std::size_t start = 0; start <= folders.size();) {
        const auto end = std::min(folders.find(':', start), folders.size());
        const auto candidate = fs::path(folders.substr(start, end - start)) / program;
        if (end > start && ::access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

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

LoopDrive::LoopDrive(const fs::path& folder, int megabytes, DriveFormat format) : format_(format) {
    const auto& tools = tools_for(format);
    for (const auto& needed : tools.needs) {
        if (installed(needed.program)) continue;
        unavailable_ = std::string(needed.program) + " is not installed (Debian's " + std::string(needed.package) + ")";
        return;
    }
    image_ = folder / "drive.img";
    fs::create_directories(folder);
    { std::ofstream(image_, std::ios::binary); }
    fs::resize_file(image_, static_cast<std::uintmax_t>(megabytes) << 20);
    auto make = tools.make;
    make.push_back(image_.string());
    if (!run(make)) {
        unavailable_ = tools.make.front() + " could not make a file system in an image";
        return;
    }
    mount(folder);
}

void LoopDrive::mount(const fs::path& folder) {
    const auto& tools = tools_for(format_);
    mounted_ = folder / "mounted";
    fs::create_directories(mounted_);
    // The loop device goes when the drive is unmounted (for exFAT, when its daemon lets go of it).
    if (!run({"mount", "-t", tools.mount_type, "-o", "loop", image_.string(), mounted_.string()})) {
        unavailable_ = tools.refused;
        return;
    }
    is_mounted_ = true;
}

LoopDrive::~LoopDrive() {
    if (!is_mounted_) return;
    // A drive something still holds open after a failed check is detached all the same: it is
    // unmounted, its loop device freed and its FUSE daemon ended once the test's process lets go.
    if (!run({"umount", mounted_.string()})) (void)run({"umount", "--lazy", mounted_.string()});
}

std::error_code LoopDrive::copy_image(const fs::path& folder) const {
    const auto image = folder / "drive.img";
    std::error_code error;
    fs::create_directories(folder, error);
    // The image file holds what the loop device has written: the file system's own cache, and the
    // device's, are not in it.
    if (!error) fs::copy_file(image_, image, error);
    if (!error) return error;
    std::error_code left;
    fs::remove(image, left);
    return error;
}

std::unique_ptr<LoopDrive> LoopDrive::mount_copy(const fs::path& folder) const {
    std::unique_ptr<LoopDrive> copy(new LoopDrive(format_));
    copy->image_ = folder / "drive.img";
    std::error_code error;
    if (!fs::is_regular_file(copy->image_, error)) {
        copy->unavailable_ = "no image was copied to " + folder.string();
        return copy;
    }
    copy->mount(folder);
    return copy;
}

std::unique_ptr<LoopDrive> LoopDrive::copy_as_on_disk(const fs::path& folder) const {
    if (const auto error = copy_image(folder)) {
        std::unique_ptr<LoopDrive> copy(new LoopDrive(format_));
        copy->unavailable_ = "the image could not be copied: " + error.message();
        return copy;
    }
    return mount_copy(folder);
}

}  // namespace tallowbox::testing
