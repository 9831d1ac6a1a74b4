// Arbitrary bytes as a .NET assembly: the attribute reader must stay inside them, every use it
// finds holds texts that are UTF-8, and what the uses keep stays within a few times the input's
// size however its tables point (the seed crafted_constructor.dll: a constructor of a thousand
// string parameters used by a hundred rows that share one value).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/text/utf8.h"
#include "discovery/dotnet_attributes.h"

namespace {

// The reader's budget: four times the metadata's size, and 64 KiB.
constexpr std::uint64_t kKeptPerInputByte = 4;
constexpr std::uint64_t kKeptFloor = std::uint64_t{64} << 10;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tallowbox::MemoryByteSource source(std::as_bytes(std::span(data, size)));
    auto uses = tallowbox::read_type_attributes(source, {"BepInEx", "BepInPlugin"});
    if (!uses) return 0;
    std::uint64_t kept = 0;
    for (const auto& use : *uses) {
        kept += sizeof(use) + use.arguments.size() * sizeof(use.arguments[0]);
        for (const auto& argument : use.arguments) {
            if (!argument) continue;
            if (!tallowbox::is_valid_utf8(*argument)) std::abort();
            kept += argument->size();
        }
    }
    if (kept > kKeptPerInputByte * size + kKeptFloor) std::abort();
    return 0;
}
