// Arbitrary bytes as a .NET assembly: the attribute reader must stay inside them, and every use
// it finds holds texts that are UTF-8.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/text/utf8.h"
#include "discovery/dotnet_attributes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tallowbox::MemoryByteSource source(std::as_bytes(std::span(data, size)));
    auto uses = tallowbox::read_type_attributes(source, {"BepInEx", "BepInPlugin"});
    if (!uses) return 0;
    for (const auto& use : *uses) {
        for (const auto& argument : use.arguments) {
            if (argument && !tallowbox::is_valid_utf8(*argument)) std::abort();
        }
    }
    return 0;
}
