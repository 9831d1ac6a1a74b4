/*
 * Builds a minimal PE image in memory: headers in the first 0x200 bytes, then one .rsrc section
 * holding a version resource. Numbers are written little-endian at computed offsets into strings
 * that grow as needed, and bytes not written stay zero. The section is appended in either case;
 * with_version_resource decides whether the resource directory entry points to it.
 */
#include "support/pe_image.h"

namespace tallowbox::testing {
namespace {

void put16(std::string& bytes, std::size_t at, std::uint16_t value) {
    if (bytes.size() < at + 2) bytes.resize(at + 2);
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

void put32(std::string& bytes, std::size_t at, std::uint32_t value) {
    put16(bytes, at, static_cast<std::uint16_t>(value & 0xFFFF));
    put16(bytes, at + 2, static_cast<std::uint16_t>(value >> 16));
}

constexpr std::uint32_t kSectionRva = 0x1000;
constexpr std::size_t kRawOffset = 0x200;

}  // namespace

std::string build_pe_image(const PeImageOptions& options) {
    std::string image(kRawOffset, '\0');
    image[0] = 'M';
    image[1] = 'Z';
    constexpr std::size_t pe = 0x40;
    put32(image, 0x3C, pe);
    image.replace(pe, 4, std::string("PE\0\0", 4));
    std::size_t coff = pe + 4;
    // Both sizes include 16 data directories of 8 bytes: 112 + 128 = 240 for PE32+, 96 + 128 = 224
    // for PE32.
    std::uint16_t optional_size = options.pe32_plus ? 240 : 224;
    put16(image, coff, options.pe32_plus ? 0x8664 : 0x14C);
    put16(image, coff + 2, 1);  // one section
    put16(image, coff + 16, optional_size);
    std::size_t optional = coff + 20;
    put16(image, optional, options.pe32_plus ? 0x20B : 0x10B);
    std::size_t count_field = options.pe32_plus ? 108 : 92;
    put32(image, optional + count_field, 16);

    // The .rsrc section: directory tree type 16 -> name -> language 0x409 -> data entry -> block.
    std::string rsrc;
    put16(rsrc, 14, 1);
    put32(rsrc, 16, 16);
    // The high bit marks an offset to another directory rather than to a data entry. Offsets count
    // from the section's start: 0x18 is just past this 16-byte directory header and its one 8-byte
    // entry.
    put32(rsrc, 20, 0x80000000 | 0x18);
    put16(rsrc, 0x18 + 14, 1);
    put32(rsrc, 0x18 + 16, options.version_name_id);
    put32(rsrc, 0x18 + 20, 0x80000000 | 0x30);
    put16(rsrc, 0x30 + 14, 1);
    put32(rsrc, 0x30 + 16, 0x409);
    put32(rsrc, 0x30 + 20, 0x48);
    constexpr std::size_t block = 0x58;
    constexpr std::size_t block_size = 40 + 52;
    // Unlike the directory offsets, a data entry holds an RVA: 0x1000 + 0x58 = 0x1058.
    put32(rsrc, 0x48, kSectionRva + block);
    put32(rsrc, 0x48 + 4, block_size);
    put16(rsrc, block, block_size);
    put16(rsrc, block + 2, 52);
    const std::u16string key = u"VS_VERSION_INFO";
    for (std::size_t i = 0; i < key.size(); ++i) put16(rsrc, block + 6 + i * 2, key[i]);
    // The 15 key characters and their terminator end at byte 38 of the block; the fixed part
    // starts at the next multiple of 4, which is 40.
    std::size_t fixed = block + 40;
    put32(rsrc, fixed, options.signature);
    put32(rsrc, fixed + 4, 0x00010000);
    auto& v = options.file_version;
    // Two parts share each word, the first in the high half: 1, 2, 3, 4 gives 0x00010002 and
    // 0x00030004.
    put32(rsrc, fixed + 8, std::uint32_t{v[0]} << 16 | v[1]);
    put32(rsrc, fixed + 12, std::uint32_t{v[2]} << 16 | v[3]);
    put32(rsrc, fixed + 16, 0x00090009);  // a product version that must not be used
    rsrc.resize(fixed + 52);

    if (options.with_version_resource) {
        std::size_t directory = optional + count_field + 4 + 2 * 8;
        put32(image, directory, kSectionRva);
        put32(image, directory + 4, static_cast<std::uint32_t>(rsrc.size()));
    }
    std::size_t section = optional + optional_size;
    image.replace(section, 5, ".rsrc");
    put32(image, section + 8, static_cast<std::uint32_t>(rsrc.size()));
    put32(image, section + 12, kSectionRva);
    put32(image, section + 16, static_cast<std::uint32_t>(rsrc.size()));
    put32(image, section + 20, kRawOffset);
    image.resize(kRawOffset);
    return image + rsrc;
}

}  // namespace tallowbox::testing
