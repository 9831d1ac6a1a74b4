#pragma once
// One copy of a configuration file as the merge compares it. Most are a few kilobytes and are read
// once, then compared and written from that one read; some mods keep hundreds of megabytes of data
// beside their configuration, so a copy above a bound is compared by its digest, read in blocks,
// and never held whole.

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/result.h"

namespace tallowbox::valheim {

// The largest copy held whole.
inline constexpr std::uint64_t kConfigCopyHeldWhole = std::uint64_t{1} << 20;

struct ConfigCopy {
    std::string bytes;   // a copy of at most kConfigCopyHeldWhole bytes
    std::string digest;  // a larger copy's SHA-256; empty for one held whole

    bool held_whole() const { return digest.empty(); }
    // Two copies held whole compare by their bytes, two larger ones by their digests; one of each
    // differs in size, so never matches.
    bool operator==(const ConfigCopy&) const = default;
};

// Reads the copy at `file` (following a link). The operating system's error of opening or reading
// is returned untouched.
Result<ConfigCopy, std::error_code> read_config_copy(const std::filesystem::path& file);

}  // namespace tallowbox::valheim
