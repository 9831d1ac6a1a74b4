#pragma once
// Small PE images with a version resource, built byte by byte for the version reader's tests.

#include <array>
#include <cstdint>
#include <string>

namespace tallowbox::testing {

struct PeImageOptions {
    std::array<std::uint16_t, 4> file_version{1, 2, 3, 4};
    std::uint32_t signature = 0xFEEF04BD;
    bool pe32_plus = true;
    bool with_version_resource = true;
    std::uint32_t version_name_id = 1;  // the version block's resource id
};

std::string build_pe_image(const PeImageOptions& options = {});

}  // namespace tallowbox::testing
