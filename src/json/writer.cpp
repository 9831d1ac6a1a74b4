#include "json/writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/text/utf8.h"
#include "json/escape_scan.h"
#include "json/error_text.h"

namespace tallowbox::json {

namespace {

constexpr std::size_t kWidest = 6;           // \u00xx: the most one byte of text becomes
constexpr std::size_t kBlockSlack = kBlock;  // room past the text's end for one whole block
constexpr std::size_t kPiece = 4096;         // text escaped per size check
constexpr std::size_t kGrowthStep = 65536;   // the most bytes made ready at a time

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

// Writes `text` at `to` with its quotes, backslashes and control characters escaped, a block at
// a time up to the next one to escape, and returns the end. `to` has room for kWidest bytes per
// byte of text and kBlockSlack more, so a whole block may be stored ahead of the check.
// `non_ascii` gathers the bytes with their high bit set: without any, the text was ASCII.
char* write_escaped(char* to, std::string_view text, unsigned& non_ascii) {
    const char* from = text.data();
    const char* const end = from + text.size();
    while (from < end) {
        const auto left = static_cast<std::size_t>(end - from);
        if (left < kBlock && !block_readable(from)) break;
        auto block = scan_block(from);
        if (left < kBlock) {
            const unsigned in_text = (1u << left) - 1;
            block.escapes &= in_text;
            block.non_ascii &= in_text;
        }
        copy_block(to, from);
        non_ascii |= block.non_ascii;
        if (block.escapes == 0) {
            const std::size_t plain = std::min(left, kBlock);
            from += plain;
            to += plain;
            continue;
        }
        const auto plain = static_cast<std::size_t>(std::countr_zero(block.escapes));
        from += plain;
        to = write_escape(to + plain, static_cast<unsigned char>(*from++));
    }
    // The last bytes of a text that ends near the end of a page, one at a time.
    for (; from < end; ++from) {
        const auto c = static_cast<unsigned char>(*from);
        non_ascii |= c & 0x80u;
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

// Resizing fills the new bytes with zeros, so the room made ready ahead of the text is what the
// capacity still holds, or as much as the text already takes when that is more (the string then
// doubles its capacity), and never more than a step: a short answer touches no page it does not
// write, and a long one is filled a step at a time, each written over right after, while it is
// still in the cache.
void Writer::grow(std::size_t bytes) {
    const std::size_t ahead = std::min(std::max(used_, out_.capacity() - used_), kGrowthStep);
    out_.resize(used_ + std::max(bytes, ahead));
}

// A text of up to one piece takes one size check, quotes included; a longer one one per piece.
void Writer::quoted(std::string_view text) {
    // Most texts of a record are one block of ASCII with nothing to escape: copied whole. (An
    // empty view may point nowhere.)
    if (!text.empty() && text.size() <= kBlock && block_readable(text.data())) {
        const auto block = scan_block(text.data());
        const unsigned in_text = (1u << text.size()) - 1;
        if (((block.escapes | block.non_ascii) & in_text) == 0) {
            char* to = room(kBlock + 2);
            to[0] = '"';
            copy_block(to + 1, text.data());
            to[1 + text.size()] = '"';
            used_ += text.size() + 2;
            return;
        }
    }
    const std::size_t start = used_;
    unsigned non_ascii = 0;
    char* to = room(std::min(text.size(), kPiece) * kWidest + kBlockSlack + 2);
    *to++ = '"';
    for (std::size_t at = 0;;) {
        const auto piece = text.substr(at, kPiece);
        to = write_escaped(to, piece, non_ascii);
        at += piece.size();
        if (at >= text.size()) break;
        used_ = static_cast<std::size_t>(to - out_.data());
        to = room(std::min(text.size() - at, kPiece) * kWidest + kBlockSlack + 1);
    }
    if (non_ascii != 0 && !is_valid_utf8(text)) {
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
void Writer::next_item() {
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

// Compact, the comma before the member, its key and the colon take one size check: records of
// thousands write this once per field.
void Writer::quoted_key(std::string_view quoted) {
    if (layout_ == Layout::Pretty) {
        before_value();
        put(quoted);
        put(": ");
    } else {
        // A key of up to two blocks is copied as two blocks, without a call; what follows it is
        // written over the rest.
        char* to = room(std::max(quoted.size(), 2 * kBlock) + 2);
        if (has_items_) *to++ = ',';
        has_items_ = true;
        if (quoted.size() <= 2 * kBlock && block_readable(quoted.data()) && block_readable(quoted.data() + kBlock)) {
            copy_block(to, quoted.data());
            copy_block(to + kBlock, quoted.data() + kBlock);
        } else {
            std::memcpy(to, quoted.data(), quoted.size());
        }
        to[quoted.size()] = ':';
        used_ = static_cast<std::size_t>(to + quoted.size() + 1 - out_.data());
    }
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
