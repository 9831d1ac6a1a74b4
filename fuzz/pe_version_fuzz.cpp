// Arbitrary bytes as a PE image: the version reader must stay inside them, never crash, and read
// and allocate no more than its budget, the headers and 64 KiB of resource directories, whatever
// the input's size.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "discovery/pe_version.h"
#include "image_read_cost.h"

namespace {

// The budget, the head read twice when the headers outgrow it, and what its reads allocate.
constexpr std::uint64_t kCostLimit = std::uint64_t{512} << 10;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::ImageReadCost source(std::span(data, size));
    (void)tallowbox::read_pe_file_version(source);
    if (source.bytes() > kCostLimit) std::abort();
    return 0;
}
