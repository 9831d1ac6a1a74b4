#pragma once
// Sparse files whose PE headers claim what no real image does: a PE header near the end of a large
// file, or a section table of thousands of sections. Their size costs nothing on disk.

#include <cstdint>
#include <filesystem>

namespace tallowbox::testing {

struct CraftedHeader {
    std::uint64_t file_size = std::uint64_t{200} << 20;
    std::uint32_t pe_offset = 0x80;  // e_lfanew
    std::uint16_t section_count = 1;
    std::uint16_t optional_size = 240;  // a PE32+ optional header's
};

// An "MZ" header pointing at a PE32+ header; the rest of the file is a hole.
void write_crafted_image(const std::filesystem::path& file, const CraftedHeader& header);

}  // namespace tallowbox::testing
