#pragma once
// A drive of the test's own: an ext4 file system in an image file in the test's folder, mounted
// through a loop device, and a copy of it as its disk holds it at one moment (what the file system
// still keeps in memory left out, as a power cut leaves it), mounted in its turn after its journal
// is replayed. Needs root and a system that lets it mount a loop device; where it cannot, the
// drive says why, for the test to skip.

#include <filesystem>
#include <memory>
#include <string>

namespace tallowbox::testing {

class LoopDrive {
public:
    // A new drive of `megabytes` mounted at <folder>/mounted, its image at <folder>/drive.img.
    LoopDrive(const std::filesystem::path& folder, int megabytes);
    ~LoopDrive();
    LoopDrive(const LoopDrive&) = delete;
    LoopDrive& operator=(const LoopDrive&) = delete;

    // Empty when the drive is mounted; else what stopped it.
    const std::string& unavailable() const { return unavailable_; }
    const std::filesystem::path& root() const { return mounted_; }

    // The image as the device holds it now, copied to <folder>/drive.img and mounted there in turn.
    std::unique_ptr<LoopDrive> copy_as_on_disk(const std::filesystem::path& folder) const;

private:
    LoopDrive() = default;
    void mount(const std::filesystem::path& folder);

    std::filesystem::path image_;
    std::filesystem::path mounted_;
    std::string unavailable_;
    bool is_mounted_ = false;
};

}  // namespace tallowbox::testing
