/*
 * Walks the resource tree of a PE image down to its version block and returns the four numbers of
 * the fixed file version. Each step turns an offset or address into a checked file offset through
 * the layout read at the start, and the first step that fails ends the walk with no version. All
 * reads share one budget, so the total cost is bounded whatever the tables claim.
 * read_file_version wraps this for a path and formats the numbers as text.
 */
#include "discovery/pe_version.h"

#include <array>
#include <cstdint>

#include "core/files/file_handle.h"

namespace tallowbox {
namespace {

constexpr std::uint32_t kFixedFileInfoSignature = 0xFEEF04BD;
constexpr std::uint32_t kResourceTypeVersion = 16;
constexpr std::uint32_t kVersionInfoResourceId = 1;
// Set in an entry's offset when it leads to another directory, clear when it leads to a data
// entry.
constexpr std::uint32_t kDirectoryFlag = 0x80000000;
constexpr std::uint32_t kResourceDataDirectory = 2;
constexpr std::uint32_t kFixedFileInfoSize = 52;
// What the walk from the resource directory to the version block may read beyond the headers: a
// real image's directories hold a few dozen entries, a crafted one's up to 131,070 each.
constexpr std::uint64_t kResourceWalkLimit = std::uint64_t{64} << 10;
// "VS_VERSION_INFO" in UTF-16 with its terminating NUL.
constexpr std::array<char16_t, 16> kVersionInfoKey = {u'V', u'S', u'_', u'V', u'E', u'R', u'S', u'I',
                                                      u'O', u'N', u'_', u'I', u'N', u'F', u'O', 0};

struct Headers {
    PeLayout layout;
    std::uint32_t resource_rva = 0;
};

std::optional<Headers> read_headers(ImageReader& image) {
    auto layout = read_pe_layout(image);
    if (!layout) return std::nullopt;
    auto resources = pe_data_directory(image, *layout, kResourceDataDirectory);
    if (!resources) return std::nullopt;
    return Headers{*layout, resources->rva};
}

std::optional<std::uint64_t> file_offset(const ImageReader& image, const Headers& headers, std::uint64_t rva,
                                         std::uint64_t length) {
    return pe_file_offset(image, headers.layout, rva, length);
}

// The entry of a resource directory with the wanted id, or the first entry when none is wanted
// (or the wanted one is absent and `fallback_to_first` is set).
std::optional<std::uint32_t> directory_entry(const ImageReader& image, const Headers& headers, std::uint32_t directory,
                                             std::optional<std::uint32_t> wanted_id, bool fallback_to_first) {
    // Offsets in the tree count from the start of the resources, not of the image, so the base is
    // added each time; directory 0 is the root. The sum is made in 64 bits, and pe_file_offset
    // refuses one past 32 bits.
    auto header = file_offset(image, headers, std::uint64_t{headers.resource_rva} + directory, 16);
    if (!header) return std::nullopt;
    auto named = image.u16(*header + 12);
    auto ids = image.u16(*header + 14);
    if (!named || !ids) return std::nullopt;
    std::uint32_t count = std::uint32_t{*named} + *ids;
    if (count == 0) return std::nullopt;
    // Two 16-bit counts give at most 131,070 entries, or 1,048,560 bytes, so the product fits. The
    // table must lie wholly in one section, but its entries are then read one at a time.
    auto entries = file_offset(image, headers, std::uint64_t{headers.resource_rva} + directory + 16, count * 8);
    if (!entries) return std::nullopt;
    if (wanted_id) {
        // Named entries come first and never match an id.
        for (std::uint32_t i = *named; i < count; ++i) {
            // An entry is eight bytes, the id and then the offset. With one named entry and two
            // ids, the loop looks at bytes 8 and 16. A failed read gives no value and so does not
            // match.
            if (image.u32(*entries + i * 8) == *wanted_id) return image.u32(*entries + i * 8 + 4);
        }
        if (!fallback_to_first) return std::nullopt;
    }
    // The first entry may be a named one, since names precede ids.
    return image.u32(*entries + 4);
}

std::optional<std::uint32_t> subdirectory(std::optional<std::uint32_t> entry) {
    // Both a missing entry and one that leads to data end the walk here. 0x80000018 passes and
    // becomes offset 0x18.
    if (!entry || !(*entry & kDirectoryFlag)) return std::nullopt;
    return *entry & ~kDirectoryFlag;
}

}  // namespace

std::optional<FileVersion> read_pe_file_version(const ByteSource& source) {
    // 128 KiB in all, including the head that the reader fetches when it is constructed.
    ReadBudget budget(kPeHeadersLimit + kResourceWalkLimit);
    ImageReader image(source, budget);
    auto headers = read_headers(image);
    if (!headers) return std::nullopt;
    // Type RT_VERSION, then the version block (id 1, else the first), then its first language.
    auto names = subdirectory(directory_entry(image, *headers, 0, kResourceTypeVersion, false));
    if (!names) return std::nullopt;
    auto languages = subdirectory(directory_entry(image, *headers, *names, kVersionInfoResourceId, true));
    if (!languages) return std::nullopt;
    auto leaf = directory_entry(image, *headers, *languages, std::nullopt, false);
    // The third level must lead to data; another directory here is refused.
    if (!leaf || (*leaf & kDirectoryFlag)) return std::nullopt;
    auto data_entry = file_offset(image, *headers, std::uint64_t{headers->resource_rva} + *leaf, 16);
    if (!data_entry) return std::nullopt;
    // Unlike the offsets in the tree, this address is relative to the image, so the resource base
    // is not added to it.
    auto data_rva = image.u32(*data_entry);
    auto data_size = image.u32(*data_entry + 4);
    if (!data_rva || !data_size) return std::nullopt;

    // VS_VERSIONINFO: wLength, wValueLength, wType, the key, padding to 32 bits, then the fixed info.
    constexpr std::uint32_t kKeyOffset = 6;
    // The key takes 32 bytes with its NUL, so (6 + 32 + 3) & ~3 = 40. The fixed info therefore
    // ends at byte 92, the least a block may hold.
    constexpr std::uint32_t kValueOffset = (kKeyOffset + sizeof(kVersionInfoKey) + 3) & ~3u;
    if (*data_size < kValueOffset + kFixedFileInfoSize) return std::nullopt;
    // Only these 92 bytes are located; the strings that may follow the fixed info are not read.
    auto block = file_offset(image, *headers, *data_rva, kValueOffset + kFixedFileInfoSize);
    if (!block) return std::nullopt;
    auto length = image.u16(*block);
    auto value_length = image.u16(*block + 2);
    // The block's own length must cover the fixed info and stay within the size its data entry
    // declares.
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
    // Comparing the optional signature directly also refuses a failed read.
    if (signature != kFixedFileInfoSignature || !most || !least) return std::nullopt;
    // Each 32-bit field holds two parts, the high half first: 0x00010002 gives major 1 and minor
    // 2.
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
    // The source only refers to the open handle, which must stay alive through this call. The size
    // measured above bounds the reads.
    auto version = read_pe_file_version(FileByteSource(*opened, *size));
    if (!version) return std::nullopt;
    return std::to_string(version->major) + "." + std::to_string(version->minor) + "." +
           std::to_string(version->build) + "." + std::to_string(version->revision);
}

}  // namespace tallowbox
