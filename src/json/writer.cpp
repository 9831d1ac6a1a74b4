#include "json/writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/text/utf8.h"
#include "json/error_text.h"

namespace tallowbox::json {

namespace {

constexpr std::uint64_t kEveryByte = 0x0101010101010101u;
constexpr std::uint64_t kHighBits = 0x8080808080808080u;

// The high bit of each byte of `word` that is zero (and perhaps of bytes above one that is).
constexpr std::uint64_t zero_bytes(std::uint64_t word) { return (word - kEveryByte) & ~word & kHighBits; }

// Whether any of eight bytes is a control character, a quote or a backslash: most text has none,
// and one test per word beats one per byte. Bytes of multi-byte characters pass.
constexpr bool needs_escape(std::uint64_t word) {
    const std::uint64_t control = (word - 0x20 * kEveryByte) & ~word & kHighBits;
    return (control | zero_bytes(word ^ ('"' * kEveryByte)) | zero_bytes(word ^ ('\\' * kEveryByte))) != 0;
}

void append_escape(std::string& out, unsigned char c) {
    static constexpr char kHex[] = "0123456789abcdef";
    switch (c) {
        case '"': out += "\\\""; return;
        case '\\': out += "\\\\"; return;
        case '\b': out += "\\b"; return;
        case '\t': out += "\\t"; return;
        case '\n': out += "\\n"; return;
        case '\f': out += "\\f"; return;
        case '\r': out += "\\r"; return;
        default:
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
    }
}

// Appends `text` with its quotes, backslashes and control characters escaped, eight bytes at a
// time where none is; answers whether every byte was ASCII (else the text still needs checking).
bool append_escaped(std::string& out, std::string_view text) {
    const std::size_t size = text.size();
    std::uint64_t seen = 0;
    std::size_t plain_from = 0;
    std::size_t i = 0;
    while (i < size) {
        if (i + 8 <= size) {
            std::uint64_t word;
            std::memcpy(&word, text.data() + i, 8);
            seen |= word;
            if (!needs_escape(word)) {
                i += 8;
                continue;
            }
        }
        for (const std::size_t stop = std::min(size, i + 8); i < stop; ++i) {
            auto c = static_cast<unsigned char>(text[i]);
            seen |= c;
            if (c >= 0x20 && c != '"' && c != '\\') continue;
            out.append(text, plain_from, i - plain_from);
            plain_from = i + 1;
            append_escape(out, c);
        }
    }
    out.append(text, plain_from, size - plain_from);
    return (seen & kHighBits) == 0;
}

}  // namespace

void append_quoted(std::string& out, std::string_view text) {
    out += '"';
    const std::size_t start = out.size();
    if (!append_escaped(out, text) && !is_valid_utf8(text)) {
        out.resize(start);
        append_escaped(out, utf8_lossy(text));
    }
    out += '"';
}

Writer::Writer(Layout layout, std::size_t reserve) : layout_(layout) { out_.reserve(reserve); }

void Writer::line_break(std::size_t depth) {
    out_ += '\n';
    out_.append(depth * 2, ' ');
}

void Writer::before_value() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (has_items_.empty()) return;
    if (has_items_.back()) out_ += ',';
    has_items_.back() = true;
    if (layout_ == Layout::Pretty) line_break(has_items_.size());
}

void Writer::key(std::string_view key) {
    before_value();
    append_quoted(out_, key);
    out_ += layout_ == Layout::Pretty ? ": " : ":";
    after_key_ = true;
}

void Writer::begin_object() {
    before_value();
    out_ += '{';
    has_items_.push_back(false);
}

void Writer::begin_array() {
    before_value();
    out_ += '[';
    has_items_.push_back(false);
}

void Writer::end_object() {
    bool had = has_items_.back();
    has_items_.pop_back();
    if (had && layout_ == Layout::Pretty) line_break(has_items_.size());
    out_ += '}';
}

void Writer::end_array() {
    bool had = has_items_.back();
    has_items_.pop_back();
    if (had && layout_ == Layout::Pretty) line_break(has_items_.size());
    out_ += ']';
}

void Writer::null() {
    before_value();
    out_ += "null";
}

void Writer::boolean(bool b) {
    before_value();
    out_ += b ? "true" : "false";
}

void Writer::unsigned_integer(std::uint64_t n) {
    before_value();
    out_ += std::to_string(n);
}

void Writer::signed_integer(std::int64_t n) {
    before_value();
    out_ += std::to_string(n);
}

void Writer::floating(double f) {
    before_value();
    out_ += std::isfinite(f) ? float_text(f) : "null";
}

void Writer::string(std::string_view text) {
    before_value();
    append_quoted(out_, text);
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
