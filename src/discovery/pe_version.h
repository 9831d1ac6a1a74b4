#pragma once
// The file version in the version resource of a Windows executable or library (PE image), read
// portably. Every offset taken from the file is checked against the file's size before it is
// used, and only the few structures on the way to the version block are read, never the file.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace tallowbox {

// Random access to the bytes of one image.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t size() const = 0;
    // Fills `out` from `offset`; false when any of it lies outside the source or cannot be read.
    virtual bool read_at(std::uint64_t offset, std::span<std::byte> out) const = 0;
};

class MemoryByteSource final : public ByteSource {
public:
    explicit MemoryByteSource(std::span<const std::byte> bytes) : bytes_(bytes) {}
    std::uint64_t size() const override { return bytes_.size(); }
    bool read_at(std::uint64_t offset, std::span<std::byte> out) const override;

private:
    std::span<const std::byte> bytes_;
};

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
