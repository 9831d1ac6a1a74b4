#include "core/text/utf8.h"

#include <cstdint>
#include <cstring>

namespace tallowbox {
namespace {

// Length of the valid sequence starting at bytes[i], or the length of the maximal invalid
// prefix as a negative number (at least -1).
int sequence_length(std::string_view bytes, std::size_t i) {
    auto at = [&](std::size_t k) { return static_cast<std::uint8_t>(bytes[k]); };
    std::uint8_t lead = at(i);
    if (lead < 0x80) return 1;
    int need;
    std::uint8_t lo = 0x80, hi = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        if (lead == 0xE0) lo = 0xA0;
        if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;
    } else {
        return -1;
    }
    for (int k = 1; k <= need; ++k) {
        if (i + k >= bytes.size()) return -k;
        std::uint8_t c = at(i + k);
        if (c < lo || c > hi) return -k;
        lo = 0x80;
        hi = 0xBF;
    }
    return need + 1;
}

// The length of the run of ASCII bytes from bytes[i], taken four words at a time, then one: most
// text is ASCII, and one test per 32 bytes beats one per byte.
std::size_t ascii_run(std::string_view bytes, std::size_t i) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    const std::size_t start = i;
    for (std::uint64_t words[4]; i + sizeof words <= bytes.size(); i += sizeof words) {
        std::memcpy(words, bytes.data() + i, sizeof words);
        if ((words[0] | words[1] | words[2] | words[3]) & kHighBits) break;
    }
    for (std::uint64_t word; i + 8 <= bytes.size(); i += 8) {
        std::memcpy(&word, bytes.data() + i, 8);
        if (word & kHighBits) break;
    }
    while (i < bytes.size() && static_cast<std::uint8_t>(bytes[i]) < 0x80) ++i;
    return i - start;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        i += ascii_run(bytes, i);
        if (i == bytes.size()) break;
        int n = sequence_length(bytes, i);
        if (n < 0) return false;
        i += static_cast<std::size_t>(n);
    }
    return true;
}

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        if (auto run = ascii_run(bytes, i)) {
            out.append(bytes.substr(i, run));
            i += run;
            continue;
        }
        int n = sequence_length(bytes, i);
        if (n > 0) {
            out.append(bytes.substr(i, static_cast<std::size_t>(n)));
            i += static_cast<std::size_t>(n);
        } else {
            out.append("\xEF\xBF\xBD");
            i += static_cast<std::size_t>(-n);
        }
    }
    return out;
}

std::string utf8_text(std::string bytes) {
    if (is_valid_utf8(bytes)) return bytes;
    return utf8_lossy(bytes);
}

}  // namespace tallowbox
