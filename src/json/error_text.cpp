/*
 * Builds the error texts of a failed read: what was found, what was expected, and which names
 * would have been accepted. The decode context calls the text builders for kinds, values, lengths
 * and fields, and the enumeration codec calls the one for variants. Found values go through
 * describe_found, which passes floats to float_text and strings to the quoting helper. The
 * functions share no state and return new strings.
 */
#include "json/error_text.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/text/utf8.h"

namespace tallowbox::json {
namespace {

// A string as a found value: in double quotes, with backslash escapes for quotes, backslashes
// and control characters (\u{7f} style for the unnamed ones).
std::string quoted_for_message(std::string_view raw) {
    // Bytes that are not valid UTF-8 are replaced first, so the loop below works on text that can
    // be put in a message.
    std::string text = is_valid_utf8(raw) ? std::string(raw) : utf8_lossy(raw);
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        unsigned code = c;
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            code = static_cast<unsigned char>(text[i + 1]);  // a C1 control character
        }
        switch (code) {
            case '"': out += "\\\""; continue;
            case '\\': out += "\\\\"; continue;
            case '\n': out += "\\n"; continue;
            case '\r': out += "\\r"; continue;
            case '\t': out += "\\t"; continue;
            case '\0': out += "\\0"; continue;
            default: break;
        }
        if (code < 0x20 || code == 0x7F || (code >= 0x80 && code <= 0x9F)) {
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "\\u{%x}", code);
            out += buffer;
            if (code >= 0x80) ++i;
            continue;
        }
        out += static_cast<char>(c);
    }
    out += '"';
    return out;
}

}  // namespace

// Writes a finite double with its shortest round-trip digits, in plain form for moderate sizes and
// with an exponent otherwise. A whole number gets ".0", so it cannot be mistaken for an integer: 0
// gives "0.0".
std::string float_text(double value) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view sci(buffer, static_cast<std::size_t>(end - buffer));
    std::string out;
    if (sci.front() == '-') {
        out += '-';
        sci.remove_prefix(1);
    }
    std::size_t e = sci.find('e');
    std::string digits;
    // Dropping the point leaves the bare digits: 1.2345e+03 gives "12345" and exponent 3.
    for (char c : sci.substr(0, e)) {
        if (c != '.') digits += c;
    }
    int exponent = 0;
    std::string_view exp_text = sci.substr(e + 1);
    // from_chars does not accept a leading plus, though it does read a minus.
    if (exp_text.front() == '+') exp_text.remove_prefix(1);
    std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);

    // value = digits * 10^k; the decimal point falls after kk digits.
    const int length = static_cast<int>(digits.size());
    // For 1234.5 the digits are "12345" and the exponent 3, so k = 3 - 4 = -1 and kk = 5 - 1 = 4:
    // the point goes after the fourth digit.
    const int k = exponent - (length - 1);
    const int kk = length + k;
    // Whole numbers, padded with k zeros: 1e15 has kk = 16 and is written out in full, while 1e16
    // has kk = 17 and falls through to "1e16".
    if (k >= 0 && kk <= 16) {
        out += digits;
        out.append(static_cast<std::size_t>(k), '0');
        out += ".0";
    } else if (kk > 0 && kk <= 16) {
        out += digits.substr(0, static_cast<std::size_t>(kk));
        out += '.';
        out += digits.substr(static_cast<std::size_t>(kk));
    } else if (kk > -5 && kk <= 0) {
        // Small fractions need -kk zeros after the point: 0.00001 has kk = -4 and gives "0.00001",
        // while 0.000001 has kk = -5 and becomes "1e-6".
        out += "0.";
        out.append(static_cast<std::size_t>(-kk), '0');
        out += digits;
    } else {
        out += digits[0];
        // A single digit takes no point, so the result is "1e16" and not "1.e16"; two or more give
        // a form like "1.5e16".
        if (length > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += 'e';
        out += std::to_string(kk - 1);
    }
    return out;
}

std::string describe_found(const Value& found) {
    switch (found.kind()) {
        case Value::Kind::Null: return "null";
        case Value::Kind::Boolean: return found.boolean() ? "boolean `true`" : "boolean `false`";
        case Value::Kind::Unsigned: return "integer `" + std::to_string(found.unsigned_integer()) + "`";
        case Value::Kind::Signed: return "integer `" + std::to_string(found.signed_integer()) + "`";
        case Value::Kind::Float: return "floating point `" + float_text(found.floating()) + "`";
        case Value::Kind::String: return "string " + quoted_for_message(found.string());
        case Value::Kind::Array: return "sequence";
        case Value::Kind::Object: return "map";
    }
    return "null";
}

// One name reads `a`, two read `a` or `b`, and three read one of `a`, `b`, `c`. The list must not
// be empty, or the text would end after "one of"; both callers below test for that first.
std::string one_of(std::span<const std::string_view> names) {
    auto ticked = [](std::string_view name) { return "`" + std::string(name) + "`"; };
    if (names.size() == 1) return ticked(names[0]);
    if (names.size() == 2) return ticked(names[0]) + " or " + ticked(names[1]);
    std::string out = "one of ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) out += ", ";
        out += ticked(names[i]);
    }
    return out;
}

std::string invalid_type_text(const Value& found, std::string_view expected) {
    return "invalid type: " + describe_found(found) + ", expected " + std::string(expected);
}

std::string invalid_value_text(const Value& found, std::string_view expected) {
    return "invalid value: " + describe_found(found) + ", expected " + std::string(expected);
}

std::string invalid_length_text(std::size_t length, std::string_view expected) {
    return "invalid length " + std::to_string(length) + ", expected " + std::string(expected);
}

std::string missing_field_text(std::string_view key) { return "missing field `" + std::string(key) + "`"; }

std::string duplicate_field_text(std::string_view key) { return "duplicate field `" + std::string(key) + "`"; }

std::string unknown_field_text(std::string_view key, std::span<const std::string_view> keys) {
    std::string head = "unknown field `" + std::string(key) + "`, ";
    // A record without fields has nothing to list, so it gets a wording of its own and one_of is
    // not called.
    return head + (keys.empty() ? "there are no fields" : "expected " + one_of(keys));
}

std::string unknown_variant_text(std::string_view variant, std::span<const std::string_view> names) {
    std::string head = "unknown variant `" + std::string(variant) + "`, ";
    return head + (names.empty() ? "there are no variants" : "expected " + one_of(names));
}

}  // namespace tallowbox::json
