#pragma once
// A drive of the test's own: a file system in an image file in the test's folder, mounted through
// a loop device, and a copy of it as its disk holds it at one moment (what the file system still
// keeps in memory left out, as a power cut leaves it), mounted in its turn. ext4 is the kernel's
// (the copy's journal replayed at its mount). exFAT is mounted as on a machine whose kernel has no
// driver for it, by the FUSE daemon mount.exfat-fuse, and NTFS as Linux mounts a drive shared with
// Windows, by the FUSE daemon ntfs-3g: each daemon writes to the loop device through the kernel's
// cache of that device, which reaches the image only when written back or synced, so what the daemon
// keeps and what that cache holds are left out of the copy alike. Needs root, the
// format's programs, and a system that lets it mount a loop device (and FUSE, for exFAT); where it
// cannot, the drive says why, for the test to skip.

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace tallowbox::testing {

enum class DriveFormat { kExt4, kExfat, kNtfs };

class LoopDrive {
public:
    // A new drive of `megabytes` mounted at <folder>/mounted, its image at <folder>/drive.img.
    LoopDrive(const std::filesystem::path& folder, int megabytes, DriveFormat format = DriveFormat::kExt4);
    ~LoopDrive();
    LoopDrive(const LoopDrive&) = delete;
    LoopDrive& operator=(const LoopDrive&) = delete;

    // Empty when the drive is mounted; else what stopped it.
    const std::string& unavailable() const { return unavailable_; }
    const std::filesystem::path& root() const { return mounted_; }

    // The image as the device holds it now, copied to <folder>/drive.img. Takes none of the
    // program's file steps, so a test can take it in the middle of a change; none is left where
    // the copy failed.
    std::error_code copy_image(const std::filesystem::path& folder) const;
    // The image copy_image left in <folder>, mounted at <folder>/mounted.
    std::unique_ptr<LoopDrive> mount_copy(const std::filesystem::path& folder) const;
    // Both at once.
    std::unique_ptr<LoopDrive> copy_as_on_disk(const std::filesystem::path& folder) const;

private:
    explicit LoopDrive(DriveFormat format) : format_(format) {}
    void mount(const std::filesystem::path& folder);

    DriveFormat format_;
    std::filesystem::path image_;
    std::filesystem::path mounted_;
    std::string unavailable_;
    bool is_mounted_ = false;
};

}  // namespace tallowbox::testing
