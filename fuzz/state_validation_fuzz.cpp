// Arbitrary bytes through both state checks: the fast one (simdjson, judged in place) must give
// the reference's verdict, accepted or the same fixed message, whenever it gives one at all.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "state/state_fast_validation.h"
#include "state/state_validation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto fast = tallowbox::fast_state_verdict(text);
    if (!fast) return 0;
    auto reference = tallowbox::validate_state_json(text);
    if (fast->ok() != reference.ok()) std::abort();
    if (!reference.ok() && fast->error() != reference.error()) std::abort();
    return 0;
}
