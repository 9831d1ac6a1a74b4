#pragma once
// Writing a body's result as the compact JSON of a success answer. The form follows from the type
// the body returns inside Result<T>:
//
//   Result<void>                   null
//   bool                           true or false
//   std::string                    a JSON string
//   std::optional<T>               null when empty, else T's form
//   std::vector<std::uint8_t>      an array of integers 0 to 255
//   std::vector<T>                 an array of T's form
//   a record                       `to_compact_json(const Record&)`, found next to the record

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tallowbox::ipc {

// A JSON string literal: quotation mark, backslash and control characters escaped, everything
// else as its UTF-8 bytes (invalid sequences become U+FFFD).
std::string json_string(const std::string& text);

template <class T>
struct ResultEncoder {
    static std::string encode(const T& record) { return to_compact_json(record); }
};

template <>
struct ResultEncoder<bool> {
    static std::string encode(bool value) { return value ? "true" : "false"; }
};

template <>
struct ResultEncoder<std::string> {
    static std::string encode(const std::string& text) { return json_string(text); }
};

template <class T>
struct ResultEncoder<std::optional<T>> {
    static std::string encode(const std::optional<T>& value) {
        return value ? ResultEncoder<T>::encode(*value) : std::string("null");
    }
};

template <>
struct ResultEncoder<std::vector<std::uint8_t>> {
    static std::string encode(const std::vector<std::uint8_t>& bytes);
};

template <class T>
struct ResultEncoder<std::vector<T>> {
    static std::string encode(const std::vector<T>& items) {
        std::string out = "[";
        for (const auto& item : items) {
            if (out.size() > 1) out += ',';
            out += ResultEncoder<T>::encode(item);
        }
        out += ']';
        return out;
    }
};

}  // namespace tallowbox::ipc
