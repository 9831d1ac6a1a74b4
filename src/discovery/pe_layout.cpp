/*
 * Reads the headers of a PE image through a bounded byte source and turns virtual addresses into
 * file offsets. An ImageReader keeps the start of the image in memory and charges its budget for
 * what it fetches from the source. read_pe_layout must succeed first, since its PeLayout is what
 * pe_data_directory and pe_file_offset work from. Values taken from the image are widened to 64
 * bits before they are added, so sums of 32-bit fields cannot wrap.
 */
#include "discovery/pe_layout.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tallowbox {
namespace {

// The headers of real images end within the first kilobyte; a page holds them and, in small
// assemblies, the metadata too.
constexpr std::uint64_t kHeadBytes = 4096;
constexpr std::uint64_t kSectionHeaderSize = 40;

}  // namespace

bool MemoryByteSource::read_at(std::uint64_t offset, std::span<std::byte> out) const {
    // Comparing the offset first keeps the subtraction from wrapping, and not adding the two
    // numbers keeps a huge offset from overflowing past the test.
    if (offset > bytes_.size() || out.size() > bytes_.size() - offset) return false;
    if (!out.empty()) std::memcpy(out.data(), bytes_.data() + offset, out.size());
    return true;
}

bool FileByteSource::read_at(std::uint64_t offset, std::span<std::byte> out) const {
    if (offset > size_ || out.size() > size_ - offset) return false;
    return file_.read_at(offset, out).ok();
}

ImageReader::ImageReader(const ByteSource& source, ReadBudget& budget) : source_(source), budget_(budget) {
    // A failure is not reported here: the head stays empty, and later reads go to the source and
    // fail there if they must.
    extend_head(std::min(kHeadBytes, source.size()));
}

bool ImageReader::read(std::uint64_t offset, std::span<std::byte> out) const {
    // Only a range wholly inside the head is free. With a 4096-byte head, four bytes at 4094 are
    // all read from the source and all four are paid for.
    if (offset <= head_size_ && out.size() <= head_size_ - offset) {
        std::memcpy(out.data(), head_.get() + offset, out.size());
        return true;
    }
    return budget_.spend(out.size()) && source_.read_at(offset, out);
}

std::optional<std::uint16_t> ImageReader::u16(std::uint64_t offset) const {
    std::array<std::byte, 2> b;
    if (!read(offset, b)) return std::nullopt;
    return static_cast<std::uint16_t>(std::to_integer<unsigned>(b[0]) | std::to_integer<unsigned>(b[1]) << 8);
}

std::optional<std::uint32_t> ImageReader::u32(std::uint64_t offset) const {
    std::array<std::byte, 4> b;
    if (!read(offset, b)) return std::nullopt;
    std::uint32_t value = 0;
    // Starts at the highest byte, so 50 45 00 00 becomes 0x00004550 on any host byte order.
    for (int i = 3; i >= 0; --i) value = value << 8 | std::to_integer<std::uint32_t>(b[static_cast<std::size_t>(i)]);
    return value;
}

bool ImageReader::extend_head(std::uint64_t length) {
    if (length <= head_size_) return true;
    // Only the added part is paid for: growing from 4096 to 5000 bytes costs 904. The range test
    // comes first, so an impossible length neither uses up the budget nor allocates.
    if (!holds(0, length) || !budget_.spend(length - head_size_)) return false;
    auto extended = std::make_unique_for_overwrite<std::byte[]>(length);
    if (head_size_ > 0) std::memcpy(extended.get(), head_.get(), head_size_);
    if (!source_.read_at(head_size_, std::span(extended.get() + head_size_, length - head_size_))) return false;
    // Replaced only after the read succeeded, so a failure keeps the old head. Success frees the
    // old buffer, and views that block gave into it must not be used afterwards.
    head_ = std::move(extended);
    head_size_ = length;
    return true;
}

std::optional<std::span<const std::byte>> ImageReader::block(std::uint64_t offset, std::uint64_t length,
                                                             ReadBytes& storage) const {
    // The view points into the head and the storage is left untouched, so the result lasts only as
    // long as the head does.
    if (offset <= head_size_ && length <= head_size_ - offset) return head().subspan(offset, length);
    if (!holds(offset, length) || !budget_.spend(length)) return std::nullopt;
    storage = std::make_unique_for_overwrite<std::byte[]>(length);
    if (!source_.read_at(offset, std::span(storage.get(), length))) return std::nullopt;
    return std::span<const std::byte>(storage.get(), length);
}

Result<PeLayout, PeFault> read_pe_layout(ImageReader& image) {
    // An image too short for two bytes gives no value, which also differs from the constant, so an
    // empty file is kNotImage and not kBroken.
    if (image.u16(0) != 0x5A4D) return fail(PeFault::kNotImage);  // "MZ"
    auto pe = image.u32(0x3C);
    if (!pe) return fail(PeFault::kBroken);
    auto signature = image.u32(*pe);
    if (!signature) return fail(PeFault::kBroken);
    if (*signature != 0x00004550) return fail(PeFault::kNotImage);  // "PE\0\0"
    // The signature alone is read wherever the offset points, to tell a DOS program from an image;
    // the headers behind a crafted offset are not.
    if (*pe > kPeHeaderOffsetLimit) return fail(PeFault::kBroken);
    // Skips the four signature bytes. In the 20-byte COFF header that follows, the section count
    // is at 2 and the optional header's size at 16.
    std::uint64_t coff = std::uint64_t{*pe} + 4;
    auto section_count = image.u16(coff + 2);
    auto optional_size = image.u16(coff + 16);
    if (!section_count || !optional_size) return fail(PeFault::kBroken);
    std::uint64_t optional = coff + 20;
    auto magic = image.u16(optional);
    if (!magic) return fail(PeFault::kBroken);
    std::uint64_t count_field = 0;
    if (*magic == 0x10B) {
        count_field = 92;  // PE32
    } else if (*magic == 0x20B) {
        count_field = 108;  // PE32+
    } else {
        return fail(PeFault::kBroken);
    }
    // The directory count must lie inside the declared optional header: at least 96 bytes for PE32
    // and 112 for PE32+. This also keeps the room computed below from going negative.
    if (count_field + 4 > *optional_size) return fail(PeFault::kBroken);
    auto directory_count = image.u32(optional + count_field);
    if (!directory_count) return fail(PeFault::kBroken);
    // The section table starts where the declared size ends, not after a fixed structure.
    const std::uint64_t section_table = optional + *optional_size;
    const std::uint64_t headers_end = section_table + std::uint64_t{*section_count} * kSectionHeaderSize;
    // 65,535 sections would need 2,621,400 bytes and are refused here, before the head is grown.
    if (headers_end > kPeHeadersLimit || !image.extend_head(headers_end)) return fail(PeFault::kBroken);
    // Only the directories the optional header really holds count.
    std::uint64_t room = (*optional_size - count_field - 4) / 8;
    // A PE32 optional header of 224 bytes has room for (224 - 92 - 4) / 8 = 16 entries, so a
    // claimed count of 1,000 becomes 16.
    std::uint32_t count = static_cast<std::uint32_t>(std::min<std::uint64_t>(*directory_count, room));
    return PeLayout{optional + count_field + 4, count, section_table, *section_count};
}

std::optional<DataDirectory> pe_data_directory(const ImageReader& image, const PeLayout& layout, std::uint32_t index) {
    if (index >= layout.directory_count) return std::nullopt;
    std::uint64_t entry = layout.directories + std::uint64_t{index} * 8;
    auto rva = image.u32(entry);
    auto size = image.u32(entry + 4);
    // A zero address means the directory is absent. A zero size is passed on for the caller to
    // judge.
    if (!rva || !size || *rva == 0) return std::nullopt;
    return DataDirectory{*rva, *size};
}

std::optional<std::uint64_t> pe_file_offset(const ImageReader& image, const PeLayout& layout, std::uint64_t rva,
                                            std::uint64_t length) {
    if (rva > UINT32_MAX) return std::nullopt;
    for (std::uint32_t i = 0; i < layout.section_count; ++i) {
        std::uint64_t entry = layout.section_table + std::uint64_t{i} * kSectionHeaderSize;
        auto virtual_size = image.u32(entry + 8);
        auto virtual_address = image.u32(entry + 12);
        auto raw_size = image.u32(entry + 16);
        auto raw_offset = image.u32(entry + 20);
        if (!virtual_size || !virtual_address || !raw_size || !raw_offset) return std::nullopt;
        // A section with a virtual size of zero is measured by its raw size instead.
        std::uint64_t extent = *virtual_size ? *virtual_size : *raw_size;
        // The first section containing the address decides; later ones are not tried even if its
        // data turns out too short. With a section at 0x2000 whose data starts at 0x600 in the
        // file, address 0x2010 is 0x10 within and maps to 0x610.
        if (rva < *virtual_address || rva - *virtual_address >= extent) continue;
        std::uint64_t within = rva - *virtual_address;
        if (within + length > *raw_size) return std::nullopt;  // not backed by the section's data
        std::uint64_t offset = std::uint64_t{*raw_offset} + within;
        // The raw offset comes from the image too, so the result is still checked against the real
        // end of the source.
        if (!image.holds(offset, length)) return std::nullopt;
        return offset;
    }
    return std::nullopt;
}

}  // namespace tallowbox
