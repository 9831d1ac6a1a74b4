/*
 * Recognises version words and reduces plugin names to comparable keys, working on bytes.
 */
#include "valheim/packs/plugin_names.h"

#include <algorithm>

#include "core/text/unicode.h"

namespace tallowbox::valheim {
namespace {

bool is_digit_byte(char c) { return c >= '0' && c <= '9'; }
bool is_key_byte(char c) { return is_digit_byte(c) || (c >= 'a' && c <= 'z'); }

}  // namespace

bool looks_like_version(std::string_view word) {
    std::size_t at = 0;
    bool dotted = false;
    // Each round takes one run of digits. "0.9.2-beta" stops at "-" with a dot seen and passes,
    // "3D" stops at "D" without one and fails, and "1." fails on the empty run after its dot.
    while (true) {
        const std::size_t digits = at;
        while (at < word.size() && is_digit_byte(word[at])) ++at;
        if (at == digits) return false;  // a dot must be followed by digits, and the word starts with one
        if (at == word.size()) return true;
        if (word[at] != '.') return dotted;  // the suffix
        dotted = true;
        ++at;
    }
}

std::string plugin_name_key(std::string_view name) {
    // Unicode lower-casing can turn a non-ASCII letter into an ASCII one, such as the Kelvin sign
    // into "k", which the filter below then keeps.
    const bool ascii = std::all_of(name.begin(), name.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    std::string key = ascii ? to_lower_ascii(name) : to_lower_unicode(name);
    std::erase_if(key, [](char c) { return !is_key_byte(c); });
    return key;
}

}  // namespace tallowbox::valheim
