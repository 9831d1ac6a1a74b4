#include "support/crafted_image.h"

#include <fstream>
#include <string>

namespace tallowbox::testing {
namespace {

std::string little_endian(std::uint64_t value, int width) {
    std::string bytes;
    for (int i = 0; i < width; ++i) bytes += static_cast<char>(value >> (8 * i) & 0xFF);
    return bytes;
}

}  // namespace

void write_crafted_image(const std::filesystem::path& file, const CraftedHeader& header) {
    std::string dos(0x40, '\0');
    dos.replace(0, 2, "MZ");
    dos.replace(0x3C, 4, little_endian(header.pe_offset, 4));
    // "PE", the COFF header (machine x64, the section count, the optional header's size), then the
    // optional header's magic (PE32+) and 16 data directories, all of them empty.
    std::string pe("PE\0\0", 4);
    pe += little_endian(0x8664, 2) + little_endian(header.section_count, 2) + std::string(12, '\0') +
          little_endian(header.optional_size, 2) + std::string(2, '\0');
    pe += little_endian(0x20B, 2) + std::string(106, '\0') + little_endian(16, 4);
    {
        std::ofstream out(file, std::ios::binary);
        out.write(dos.data(), static_cast<std::streamsize>(dos.size()));
        out.seekp(header.pe_offset);
        out.write(pe.data(), static_cast<std::streamsize>(pe.size()));
    }
    std::filesystem::resize_file(file, header.file_size);
}

}  // namespace tallowbox::testing
