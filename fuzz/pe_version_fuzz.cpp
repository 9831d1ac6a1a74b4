// Arbitrary bytes as a PE image: the version reader must stay inside them and never crash.

#include <cstddef>
#include <cstdint>
#include <span>

#include "discovery/pe_version.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tallowbox::MemoryByteSource source(std::as_bytes(std::span(data, size)));
    (void)tallowbox::read_pe_file_version(source);
    return 0;
}
