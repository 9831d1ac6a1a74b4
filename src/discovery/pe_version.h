#pragma once
// The file version in the version resource of a Windows executable or library (PE image), read
// portably. Every offset taken from the file is checked against the file's size before it is
// used, and only the few structures on the way to the version block are read, never the file:
// the headers (at most kPeHeadersLimit) and 64 KiB of resource directories at most.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "discovery/pe_layout.h"

namespace tallowbox {

// The four parts of the fixed file version: major, minor, build, revision.
struct FileVersion {
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    std::uint16_t build = 0;
    std::uint16_t revision = 0;
    bool operator==(const FileVersion&) const = default;
};

std::optional<FileVersion> read_pe_file_version(const ByteSource& source);

// "major.minor.build.revision" of an existing file, or nothing for anything that is not a
// readable image with a version resource.
std::optional<std::string> read_file_version(const std::filesystem::path& file);

}  // namespace tallowbox
