#include "json/writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/text/utf8.h"
#include "json/error_text.h"

namespace tallowbox::json {

namespace {

constexpr std::uint64_t kEveryByte = 0x0101010101010101u;
constexpr std::uint64_t kHighBits = 0x8080808080808080u;

constexpr std::size_t kWidest = 6;          // \u00xx: the most one byte of text becomes
constexpr std::size_t kWordSlack = 8;       // room past the text's end for one whole word
constexpr std::size_t kPiece = 4096;        // text escaped per size check
constexpr std::size_t kGrowthStep = 65536;  // bytes made ready at a time

// The high bit of each byte of `word` that is zero (and perhaps of bytes above one that is).
constexpr std::uint64_t zero_bytes(std::uint64_t word) { return (word - kEveryByte) & ~word & kHighBits; }

// The high bit of each of eight bytes that is a control character, a quote or a backslash, and
// perhaps of bytes above such a one: the lowest bit set is always the first byte to escape. Most
// text has none, and one test per word beats one per byte. Bytes of multi-byte characters pass.
constexpr std::uint64_t escape_bits(std::uint64_t word) {
    const std::uint64_t control = (word - 0x20 * kEveryByte) & ~word & kHighBits;
    return control | zero_bytes(word ^ ('"' * kEveryByte)) | zero_bytes(word ^ ('\\' * kEveryByte));
}

constexpr bool needs_escape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

// The letter after the backslash of the short escapes; 0 where the \u00xx form is written.
constexpr std::array<char, 0x60> kShortEscapes = [] {
    std::array<char, 0x60> letters{};
    letters['"'] = '"';
    letters['\\'] = '\\';
    letters['\b'] = 'b';
    letters['\t'] = 't';
    letters['\n'] = 'n';
    letters['\f'] = 'f';
    letters['\r'] = 'r';
    return letters;
}();

// The one to seven bytes at `from` as the low bytes of a word, the rest zero.
std::uint64_t last_bytes(const char* from, std::size_t count) {
    auto byte = [&](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(from[i])} << (8 * i); };
    if (count < 4) return byte(0) | byte(count / 2) | byte(count - 1);
    std::uint32_t low;
    std::uint32_t high;
    std::memcpy(&low, from, 4);
    std::memcpy(&high, from + count - 4, 4);
    return low | (std::uint64_t{high} << (8 * (count - 4)));
}

char* write_escape(char* to, unsigned char c) {
    static constexpr char kHex[] = "0123456789abcdef";
    to[0] = '\\';
    if (const char letter = kShortEscapes[c]) {
        to[1] = letter;
        return to + 2;
    }
    to[1] = 'u';
    to[2] = '0';
    to[3] = '0';
    to[4] = kHex[c >> 4];
    to[5] = kHex[c & 0xF];
    return to + 6;
}

// Writes `text` at `to` with its quotes, backslashes and control characters escaped, eight bytes
// at a time up to the next one to escape, and returns the end. `to` has room for kWidest bytes
// per byte of text and kWordSlack more, so a whole word may be stored ahead of the check. `seen` gathers the bits of
// every byte: without a high bit, the text was ASCII.
char* write_escaped(char* to, std::string_view text, std::uint64_t& seen) {
    const char* from = text.data();
    const char* const end = from + text.size();
    while (end - from >= 8) {
        std::uint64_t word;
        std::memcpy(&word, from, 8);
        std::memcpy(to, &word, 8);
        seen |= word;
        const std::uint64_t escapes = escape_bits(word);
        if (escapes == 0) {
            from += 8;
            to += 8;
            continue;
        }
        const auto plain = static_cast<std::size_t>(std::countr_zero(escapes) / 8);
        from += plain;
        to = write_escape(to + plain, static_cast<unsigned char>(*from++));
    }
    if (from == end) return to;
    // The last one to seven bytes, gathered into one word with a few loads that may overlap.
    const auto left = static_cast<std::size_t>(end - from);
    const std::uint64_t word = last_bytes(from, left);
    seen |= word;
    const std::uint64_t escapes = escape_bits(word) & (kHighBits >> (64 - 8 * left));
    if (escapes == 0) {
        std::memcpy(to, &word, 8);
        return to + left;
    }
    for (; from < end; ++from) {
        const auto c = static_cast<unsigned char>(*from);
        seen |= c;
        if (needs_escape(c)) {
            to = write_escape(to, c);
        } else {
            *to++ = static_cast<char>(c);
        }
    }
    return to;
}

}  // namespace

void append_quoted(std::string& out, std::string_view text) {
    Writer writer(Layout::Compact, text.size() + 2);
    writer.string(text);
    out += writer.text();
}

Writer::Writer(Layout layout, std::size_t reserve) : layout_(layout) { out_.reserve(reserve); }

std::string Writer::take() {
    out_.resize(used_);
    used_ = 0;
    return std::move(out_);
}

// Within the reserved capacity nothing moves; the step filled here is written over right after,
// while it is still in the cache.
void Writer::grow(std::size_t bytes) { out_.resize(used_ + std::max(bytes, kGrowthStep)); }

void Writer::put(std::string_view text) {
    std::memcpy(room(text.size()), text.data(), text.size());
    used_ += text.size();
}

// A text of up to one piece takes one size check, quotes included; a longer one one per piece.
void Writer::quoted(std::string_view text) {
    const std::size_t start = used_;
    std::uint64_t seen = 0;
    char* to = room(std::min(text.size(), kPiece) * kWidest + kWordSlack + 2);
    *to++ = '"';
    for (std::size_t at = 0;;) {
        const auto piece = text.substr(at, kPiece);
        to = write_escaped(to, piece, seen);
        at += piece.size();
        if (at >= text.size()) break;
        used_ = static_cast<std::size_t>(to - out_.data());
        to = room(std::min(text.size() - at, kPiece) * kWidest + kWordSlack + 1);
    }
    if ((seen & kHighBits) != 0 && !is_valid_utf8(text)) {
        used_ = start;
        quoted(utf8_lossy(text));
        return;
    }
    *to++ = '"';
    used_ = static_cast<std::size_t>(to - out_.data());
}

void Writer::line_break() {
    char* to = room(1 + depth_ * 2);
    to[0] = '\n';
    std::memset(to + 1, ' ', depth_ * 2);
    used_ += 1 + depth_ * 2;
}

// The innermost open object or array holds one more item. Once one closes, the one around it
// has an item (the closed one), so that is all the state kept per level.
void Writer::before_value() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (depth_ == 0) return;
    if (has_items_) put(",");
    has_items_ = true;
    if (layout_ == Layout::Pretty) line_break();
}

void Writer::key(std::string_view key) {
    before_value();
    quoted(key);
    put(layout_ == Layout::Pretty ? ": " : ":");
    after_key_ = true;
}

void Writer::quoted_key(std::string_view quoted) {
    before_value();
    put(quoted);
    put(layout_ == Layout::Pretty ? ": " : ":");
    after_key_ = true;
}

void Writer::begin_object() {
    before_value();
    put("{");
    ++depth_;
    has_items_ = false;
}

void Writer::begin_array() {
    before_value();
    put("[");
    ++depth_;
    has_items_ = false;
}

void Writer::end_object() {
    --depth_;
    if (has_items_ && layout_ == Layout::Pretty) line_break();
    has_items_ = true;
    put("}");
}

void Writer::end_array() {
    --depth_;
    if (has_items_ && layout_ == Layout::Pretty) line_break();
    has_items_ = true;
    put("]");
}

void Writer::null() {
    before_value();
    put("null");
}

void Writer::boolean(bool b) {
    before_value();
    put(b ? "true" : "false");
}

void Writer::unsigned_integer(std::uint64_t n) {
    before_value();
    constexpr std::size_t kDigits = 20;
    char* at = room(kDigits);
    used_ = static_cast<std::size_t>(std::to_chars(at, at + kDigits, n).ptr - out_.data());
}

void Writer::signed_integer(std::int64_t n) {
    before_value();
    constexpr std::size_t kSignAndDigits = 20;
    char* at = room(kSignAndDigits);
    used_ = static_cast<std::size_t>(std::to_chars(at, at + kSignAndDigits, n).ptr - out_.data());
}

void Writer::floating(double f) {
    before_value();
    put(std::isfinite(f) ? float_text(f) : "null");
}

void Writer::string(std::string_view text) {
    before_value();
    quoted(text);
}

void Writer::value(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Null: null(); return;
        case Value::Kind::Boolean: boolean(v.boolean()); return;
        case Value::Kind::Unsigned: unsigned_integer(v.unsigned_integer()); return;
        case Value::Kind::Signed: signed_integer(v.signed_integer()); return;
        case Value::Kind::Float: floating(v.floating()); return;
        case Value::Kind::String: string(v.string()); return;
        case Value::Kind::Array:
            begin_array();
            for (const Value& item : v.array()) value(item);
            end_array();
            return;
        case Value::Kind::Object:
            begin_object();
            for (const Member& m : v.object()) {
                key(m.key);
                value(m.value);
            }
            end_object();
            return;
    }
}

}  // namespace tallowbox::json
