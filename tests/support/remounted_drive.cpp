/*
 * Passes each reading to the real file system and alters a file's identity by the number of mounts
 * so far. look shifts the device number and, on a renumbering drive, also changes the inode and
 * drops the birth time; generation undoes the device shift before asking the system. Until the
 * first mount_again, device and inode numbers are the real ones.
 */
#include "support/remounted_drive.h"

#include <sys/sysmacros.h>

namespace tallowbox::testing {

namespace fs = std::filesystem;

namespace {

// A mount's device number: the real one's minor moved on by the mounts since.
dev_t device_at_mount(dev_t device, int mounts) {
    return makedev(major(device), minor(device) + static_cast<unsigned>(mounts));
}

}  // namespace

std::uint64_t RemountedDrive::inode_salt() const {
    if (kind_ != Kind::kRenumbering) return 0;
    // The factor is odd, so different mount counts give different salts, and XOR with one salt
    // keeps distinct inodes distinct.
    return static_cast<std::uint64_t>(mounts_.load()) * 0x9E3779B97F4A7C15ull;
}

Result<std::optional<NodeLook>, std::error_code> RemountedDrive::look(const fs::path& path, Links links) const {
    auto looked = system_.look(path, links);
    if (!looked || !*looked) return looked;
    auto seen = **looked;
    seen.device = device_at_mount(seen.device, mounts_.load());
    seen.inode ^= inode_salt();
    if (kind_ == Kind::kRenumbering) seen.born.reset();
    return std::optional<NodeLook>{seen};
}

Result<std::optional<std::uint32_t>, std::error_code> RemountedDrive::generation(const fs::path& path, Links links,
                                                                                 const NodeLook& seen) const {
    if (kind_ == Kind::kRenumbering) return std::optional<std::uint32_t>{};
    auto real = seen;
    // The caller's look carries the shifted device: after 2 mounts a minor of 5 was shown as 7,
    // and here it goes back to 5.
    real.device = device_at_mount(seen.device, -mounts_.load());
    return system_.generation(path, links, real);
}

FileSystemLasting RemountedDrive::lasting(const fs::path&) const {
    switch (kind_) {
        case Kind::kLastingId: return {0x5eedf11e5u, true};
        case Kind::kDeviceId: return {std::nullopt, true};
        case Kind::kRenumbering: break;
    }
    return {std::nullopt, false};
}

}  // namespace tallowbox::testing
