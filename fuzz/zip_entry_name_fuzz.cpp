// Arbitrary bytes as a ZIP entry name: a kept name must stay below the extraction folder.

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "runtime/archive/zip_entry_name.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view name(reinterpret_cast<const char*>(data), size);
    auto target = tallowbox::runtime::zip_entry_target(name);
    if (!target) return 0;
    std::string_view relative = target->relative;
    bool escapes = relative.empty() || relative.front() == '/' || relative.find("..") != std::string_view::npos ||
                   relative.find('\\') != std::string_view::npos || relative.find("//") != std::string_view::npos ||
                   (relative.size() >= 2 && std::isalpha(static_cast<unsigned char>(relative[0])) &&
                    relative[1] == ':');  // a drive prefix; "2:x" is an ordinary name
    if (escapes) std::abort();
    return 0;
}
