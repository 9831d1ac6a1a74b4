// Arbitrary bytes as a .NET assembly: the attribute reader must stay inside them, every use it
// finds holds texts that are UTF-8, and every byte it reads or allocates stays within a few times
// the input's size however its headers and tables point (the seed crafted_constructor.dll: a
// constructor of a thousand string parameters used by a hundred rows that share one value).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/text/utf8.h"
#include "discovery/dotnet_attributes.h"
#include "image_read_cost.h"

namespace {

// The reader's budget: the headers (64 KiB at most), the metadata once, then four times the
// metadata's size and 64 KiB for following its tables. Allocated are the bytes read into buffers
// and what the uses keep, with room for their lists to grow.
constexpr std::uint64_t kCostPerInputByte = 10;
constexpr std::uint64_t kCostFloor = std::uint64_t{512} << 10;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::ImageReadCost source(std::span(data, size));
    auto uses = tallowbox::read_type_attributes(source, {"BepInEx", "BepInPlugin"});
    if (source.bytes() > kCostPerInputByte * size + kCostFloor) std::abort();
    if (!uses) return 0;
    for (const auto& use : *uses) {
        for (const auto& argument : use.arguments) {
            if (argument && !tallowbox::is_valid_utf8(*argument)) std::abort();
        }
    }
    return 0;
}
