#pragma once
// Reading one page argument from a call's payload, by the argument's kind, with the refusal texts
// the page receives. The kind follows from the C++ type the command body takes:
//
//   std::string                    text (a JSON string, taken verbatim)
//   std::optional<std::string>     optional text (absent or null: none)
//   std::optional<std::uint64_t>   optional unsigned integer
//   bool                           boolean
//   std::vector<std::string>       list of texts
//   std::vector<std::uint8_t>      byte list (integers 0 to 255)
//   a record                       through ArgDecoder<Record>, see below

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "ipc/payload.h"

namespace tallowbox::ipc {

enum class ArgKind { kText, kOptionalText, kOptionalU64, kBoolean, kTextList, kByteList, kRecord };

// Why an argument did not decode: the reader's text from a decoder, the whole refusal text
// ("invalid args ...") from decode_arg.
struct ArgError {
    std::string text;
};

// One specialisation per kind. `decode` gets the value found under the argument's key and returns
// the reader's error text on a mismatch ("invalid type: integer `5`, expected a string").
template <class T>
struct ArgDecoder;

template <>
struct ArgDecoder<std::string> {
    static constexpr ArgKind kKind = ArgKind::kText;
    static Result<std::string, ArgError> decode(const ArgsValue& value);
};

template <>
struct ArgDecoder<std::optional<std::string>> {
    static constexpr ArgKind kKind = ArgKind::kOptionalText;
    static Result<std::optional<std::string>, ArgError> decode(const ArgsValue& value);
};

template <>
struct ArgDecoder<std::optional<std::uint64_t>> {
    static constexpr ArgKind kKind = ArgKind::kOptionalU64;
    static Result<std::optional<std::uint64_t>, ArgError> decode(const ArgsValue& value);
};

template <>
struct ArgDecoder<bool> {
    static constexpr ArgKind kKind = ArgKind::kBoolean;
    static Result<bool, ArgError> decode(const ArgsValue& value);
};

template <>
struct ArgDecoder<std::vector<std::string>> {
    static constexpr ArgKind kKind = ArgKind::kTextList;
    static Result<std::vector<std::string>, ArgError> decode(const ArgsValue& value);
};

template <>
struct ArgDecoder<std::vector<std::uint8_t>> {
    static constexpr ArgKind kKind = ArgKind::kByteList;
    static Result<std::vector<std::uint8_t>, ArgError> decode(const ArgsValue& value);
};

constexpr bool is_optional_kind(ArgKind kind) {
    return kind == ArgKind::kOptionalText || kind == ArgKind::kOptionalU64;
}

// "invalid args `<key>` for command `<command>`: <text>"
std::string arg_refusal(std::string_view key, std::string_view command, std::string_view text);

// The value under `key`, nothing for an absent optional argument, or the refusal text (raw byte
// payload, missing required key). A payload that is not an object has no keys.
Result<const ArgsValue*, ArgError> find_arg(std::string_view command, std::string_view key, ArgKind kind,
                                               const Payload& payload);

template <class T>
Result<T, ArgError> decode_arg(std::string_view command, std::string_view key, const Payload& payload) {
    using Decoder = ArgDecoder<T>;
    auto found = find_arg(command, key, Decoder::kKind, payload);
    if (!found) return fail(std::move(found).error());
    if (!*found) return T{};  // an absent optional argument
    auto decoded = Decoder::decode(**found);
    if (!decoded) return fail(ArgError{arg_refusal(key, command, decoded.error().text)});
    return std::move(decoded).value();
}

}  // namespace tallowbox::ipc
