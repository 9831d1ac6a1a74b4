#include "discovery/pe_version.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "core/files/file_handle.h"

namespace tallowbox {
namespace {

constexpr std::uint32_t kFixedFileInfoSignature = 0xFEEF04BD;
constexpr std::uint32_t kResourceTypeVersion = 16;
constexpr std::uint32_t kVersionInfoResourceId = 1;
constexpr std::uint32_t kDirectoryFlag = 0x80000000;
constexpr std::size_t kResourceDataDirectory = 2;
constexpr std::uint32_t kFixedFileInfoSize = 52;
// "VS_VERSION_INFO" in UTF-16 with its terminating NUL.
constexpr std::array<char16_t, 16> kVersionInfoKey = {u'V', u'S', u'_', u'V', u'E', u'R', u'S', u'I',
                                                      u'O', u'N', u'_', u'I', u'N', u'F', u'O', 0};

class OpenFileSource final : public ByteSource {
public:
    OpenFileSource(const FileHandle& file, std::uint64_t size) : file_(file), size_(size) {}
    std::uint64_t size() const override { return size_; }
    bool read_at(std::uint64_t offset, std::span<std::byte> out) const override {
        if (offset > size_ || out.size() > size_ - offset) return false;
        return file_.read_at(offset, out).ok();
    }

private:
    const FileHandle& file_;
    std::uint64_t size_;
};

// Little-endian fields read one structure at a time through the source.
class Image {
public:
    explicit Image(const ByteSource& source) : source_(source) {}

    bool holds(std::uint64_t offset, std::uint64_t length) const {
        return offset <= source_.size() && length <= source_.size() - offset;
    }

    std::optional<std::uint16_t> u16(std::uint64_t offset) const {
        std::array<std::byte, 2> b;
        if (!source_.read_at(offset, b)) return std::nullopt;
        return static_cast<std::uint16_t>(std::to_integer<unsigned>(b[0]) | std::to_integer<unsigned>(b[1]) << 8);
    }
    std::optional<std::uint32_t> u32(std::uint64_t offset) const {
        std::array<std::byte, 4> b;
        if (!source_.read_at(offset, b)) return std::nullopt;
        std::uint32_t value = 0;
        for (int i = 3; i >= 0; --i)
            value = value << 8 | std::to_integer<std::uint32_t>(b[static_cast<std::size_t>(i)]);
        return value;
    }

private:
    const ByteSource& source_;
};

struct Section {
    std::uint32_t virtual_address;
    std::uint32_t virtual_size;
    std::uint32_t raw_size;
    std::uint32_t raw_offset;
};

struct Headers {
    std::uint32_t resource_rva = 0;
    std::uint64_t section_table = 0;
    std::uint16_t section_count = 0;
};

std::optional<Headers> read_headers(const Image& image) {
    if (image.u16(0) != 0x5A4D) return std::nullopt;  // "MZ"
    auto pe = image.u32(0x3C);
    if (!pe || image.u32(*pe) != 0x00004550) return std::nullopt;  // "PE\0\0"
    std::uint64_t coff = std::uint64_t{*pe} + 4;
    auto section_count = image.u16(coff + 2);
    auto optional_size = image.u16(coff + 16);
    if (!section_count || !optional_size) return std::nullopt;
    std::uint64_t optional = coff + 20;
    auto magic = image.u16(optional);
    if (!magic) return std::nullopt;
    std::uint64_t count_field = 0;
    if (*magic == 0x10B) {
        count_field = 92;  // PE32
    } else if (*magic == 0x20B) {
        count_field = 108;  // PE32+
    } else {
        return std::nullopt;
    }
    auto directory_count = image.u32(optional + count_field);
    if (!directory_count || *directory_count <= kResourceDataDirectory) return std::nullopt;
    std::uint64_t resource_entry = optional + count_field + 4 + kResourceDataDirectory * 8;
    if (resource_entry + 8 > optional + *optional_size) return std::nullopt;
    auto resource_rva = image.u32(resource_entry);
    if (!resource_rva || *resource_rva == 0) return std::nullopt;
    return Headers{*resource_rva, optional + *optional_size, *section_count};
}

// The file offset of `length` bytes at a relative virtual address, when one section holds them all.
std::optional<std::uint64_t> file_offset(const Image& image, const Headers& headers, std::uint64_t rva,
                                         std::uint64_t length) {
    if (rva > UINT32_MAX) return std::nullopt;
    for (std::uint32_t i = 0; i < headers.section_count; ++i) {
        std::uint64_t entry = headers.section_table + std::uint64_t{i} * 40;
        auto virtual_size = image.u32(entry + 8);
        auto virtual_address = image.u32(entry + 12);
        auto raw_size = image.u32(entry + 16);
        auto raw_offset = image.u32(entry + 20);
        if (!virtual_size || !virtual_address || !raw_size || !raw_offset) return std::nullopt;
        Section s{*virtual_address, *virtual_size, *raw_size, *raw_offset};
        std::uint64_t extent = s.virtual_size ? s.virtual_size : s.raw_size;
        if (rva < s.virtual_address || rva - s.virtual_address >= extent) continue;
        std::uint64_t within = rva - s.virtual_address;
        if (within + length > s.raw_size) return std::nullopt;  // not backed by the section's data
        std::uint64_t offset = std::uint64_t{s.raw_offset} + within;
        if (!image.holds(offset, length)) return std::nullopt;
        return offset;
    }
    return std::nullopt;
}

// The entry of a resource directory with the wanted id, or the first entry when none is wanted
// (or the wanted one is absent and `fallback_to_first` is set).
std::optional<std::uint32_t> directory_entry(const Image& image, const Headers& headers, std::uint32_t directory,
                                             std::optional<std::uint32_t> wanted_id, bool fallback_to_first) {
    auto header = file_offset(image, headers, std::uint64_t{headers.resource_rva} + directory, 16);
    if (!header) return std::nullopt;
    auto named = image.u16(*header + 12);
    auto ids = image.u16(*header + 14);
    if (!named || !ids) return std::nullopt;
    std::uint32_t count = std::uint32_t{*named} + *ids;
    if (count == 0) return std::nullopt;
    auto entries = file_offset(image, headers, std::uint64_t{headers.resource_rva} + directory + 16, count * 8);
    if (!entries) return std::nullopt;
    if (wanted_id) {
        // Named entries come first and never match an id.
        for (std::uint32_t i = *named; i < count; ++i) {
            if (image.u32(*entries + i * 8) == *wanted_id) return image.u32(*entries + i * 8 + 4);
        }
        if (!fallback_to_first) return std::nullopt;
    }
    return image.u32(*entries + 4);
}

std::optional<std::uint32_t> subdirectory(std::optional<std::uint32_t> entry) {
    if (!entry || !(*entry & kDirectoryFlag)) return std::nullopt;
    return *entry & ~kDirectoryFlag;
}

}  // namespace

bool MemoryByteSource::read_at(std::uint64_t offset, std::span<std::byte> out) const {
    if (offset > bytes_.size() || out.size() > bytes_.size() - offset) return false;
    std::memcpy(out.data(), bytes_.data() + offset, out.size());
    return true;
}

std::optional<FileVersion> read_pe_file_version(const ByteSource& source) {
    Image image(source);
    auto headers = read_headers(image);
    if (!headers) return std::nullopt;
    // Type RT_VERSION, then the version block (id 1, else the first), then its first language.
    auto names = subdirectory(directory_entry(image, *headers, 0, kResourceTypeVersion, false));
    if (!names) return std::nullopt;
    auto languages = subdirectory(directory_entry(image, *headers, *names, kVersionInfoResourceId, true));
    if (!languages) return std::nullopt;
    auto leaf = directory_entry(image, *headers, *languages, std::nullopt, false);
    if (!leaf || (*leaf & kDirectoryFlag)) return std::nullopt;
    auto data_entry = file_offset(image, *headers, std::uint64_t{headers->resource_rva} + *leaf, 16);
    if (!data_entry) return std::nullopt;
    auto data_rva = image.u32(*data_entry);
    auto data_size = image.u32(*data_entry + 4);
    if (!data_rva || !data_size) return std::nullopt;

    // VS_VERSIONINFO: wLength, wValueLength, wType, the key, padding to 32 bits, then the fixed info.
    constexpr std::uint32_t kKeyOffset = 6;
    constexpr std::uint32_t kValueOffset = (kKeyOffset + sizeof(kVersionInfoKey) + 3) & ~3u;
    if (*data_size < kValueOffset + kFixedFileInfoSize) return std::nullopt;
    auto block = file_offset(image, *headers, *data_rva, kValueOffset + kFixedFileInfoSize);
    if (!block) return std::nullopt;
    auto length = image.u16(*block);
    auto value_length = image.u16(*block + 2);
    if (!length || !value_length || *length < kValueOffset + kFixedFileInfoSize || *length > *data_size ||
        *value_length < kFixedFileInfoSize) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < kVersionInfoKey.size(); ++i) {
        if (image.u16(*block + kKeyOffset + i * 2) != kVersionInfoKey[i]) return std::nullopt;
    }
    std::uint64_t fixed = *block + kValueOffset;
    auto signature = image.u32(fixed);
    auto most = image.u32(fixed + 8);
    auto least = image.u32(fixed + 12);
    if (signature != kFixedFileInfoSignature || !most || !least) return std::nullopt;
    return FileVersion{static_cast<std::uint16_t>(*most >> 16), static_cast<std::uint16_t>(*most & 0xFFFF),
                       static_cast<std::uint16_t>(*least >> 16), static_cast<std::uint16_t>(*least & 0xFFFF)};
}

std::optional<std::string> read_file_version(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
    auto opened = open_for_reading(file);
    if (!opened) return std::nullopt;
    auto size = opened->size();
    if (!size) return std::nullopt;
    auto version = read_pe_file_version(OpenFileSource(*opened, *size));
    if (!version) return std::nullopt;
    return std::to_string(version->major) + "." + std::to_string(version->minor) + "." +
           std::to_string(version->build) + "." + std::to_string(version->revision);
}

}  // namespace tallowbox
