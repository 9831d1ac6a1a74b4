#include "json/writer.h"

#include <cmath>

#include "core/text/utf8.h"
#include "json/error_text.h"

namespace tallowbox::json {

namespace {

void append_escaped_valid(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::size_t plain_from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(text, plain_from, i - plain_from);
        plain_from = i + 1;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default:
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 0xF];
        }
    }
    out.append(text, plain_from, text.size() - plain_from);
}

}  // namespace

void append_quoted(std::string& out, std::string_view text) {
    out += '"';
    if (is_valid_utf8(text)) {
        append_escaped_valid(out, text);
    } else {
        append_escaped_valid(out, utf8_lossy(text));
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
