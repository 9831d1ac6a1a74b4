#include "core/ids.h"

#include <cstdlib>
#include <string_view>
#include <vector>

#include <openssl/rand.h>

namespace tallowbox {

void fill_random_bytes(std::span<std::uint8_t> out) {
    // Without entropy no temporary name or id is safe; there is nothing sensible to fall back to.
    if (RAND_bytes(out.data(), static_cast<int>(out.size())) != 1) std::abort();
}

std::string random_alphanumeric(std::size_t count) {
    static constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::vector<std::uint8_t> bytes(count);
    fill_random_bytes(bytes);
    std::string out;
    out.reserve(count);
    for (auto byte : bytes) out.push_back(kAlphabet[byte % kAlphabet.size()]);
    return out;
}

}  // namespace tallowbox
