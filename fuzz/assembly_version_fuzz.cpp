// Arbitrary bytes as the code of Valheim's managed assembly: the scanner must stay inside them,
// and a version it finds is three dot-separated decimal numbers.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "valheim/discovery/valheim_assembly_version.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto version = tallowbox::scan_assembly_version(std::span(data, size));
    if (!version) return 0;
    int dots = 0;
    bool digit_before = false;
    for (char c : *version) {
        if (c == '.') {
            if (!digit_before) std::abort();
            ++dots;
            digit_before = false;
        } else if (c >= '0' && c <= '9') {
            digit_before = true;
        } else {
            std::abort();
        }
    }
    if (dots != 2 || !digit_before) std::abort();
    return 0;
}
