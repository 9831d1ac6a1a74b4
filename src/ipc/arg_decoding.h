#pragma once
// Reading one page argument from a call's payload, with the refusal texts the page receives. The
// argument's kind follows from the C++ type the command body takes:
//
//   std::string                    text (a JSON string, taken verbatim)
//   std::optional<std::string>     optional text (absent or null: none)
//   std::optional<std::uint64_t>   optional unsigned integer
//   bool                           boolean
//   std::vector<std::string>       list of texts
//   std::vector<std::uint8_t>      byte list (integers 0 to 255)
//   a record with a field table    object or array form (json/json.h)

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/result.h"
#include "json/json.h"
#include "ipc/payload.h"

namespace tallowbox::ipc {

enum class ArgKind { kText, kOptionalText, kOptionalU64, kBoolean, kTextList, kByteList, kRecord };

template <class T>
constexpr ArgKind arg_kind_of() {
    if constexpr (std::is_same_v<T, std::string>) {
        return ArgKind::kText;
    } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
        return ArgKind::kOptionalText;
    } else if constexpr (std::is_same_v<T, std::optional<std::uint64_t>>) {
        return ArgKind::kOptionalU64;
    } else if constexpr (std::is_same_v<T, bool>) {
        return ArgKind::kBoolean;
    } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
        return ArgKind::kTextList;
    } else if constexpr (std::is_same_v<T, std::vector<std::uint8_t>>) {
        return ArgKind::kByteList;
    } else {
        static_assert(json::Record<T>, "a page argument is one of the kinds listed above");
        return ArgKind::kRecord;
    }
}

constexpr bool is_optional_kind(ArgKind kind) {
    return kind == ArgKind::kOptionalText || kind == ArgKind::kOptionalU64;
}

// Why an argument was refused: the whole text the page receives ("invalid args ...").
struct ArgError {
    std::string text;
};

// "invalid args `<key>` for command `<command>`: <text>"
std::string arg_refusal(std::string_view key, std::string_view command, std::string_view text);

// The value under `key` (the last one when the object holds the key twice), nothing for an absent
// optional argument, or the refusal (raw byte payload, missing required key). A payload that is
// not an object has no keys.
Result<const json::Value*, ArgError> find_arg(std::string_view command, std::string_view key, ArgKind kind,
                                              const Payload& payload);

// The text argument `key`, for naming a call's slots before it decodes: empty when it is missing or
// not a text, which its decoding then refuses.
std::string text_arg_or_empty(const Payload& payload, std::string_view key);

template <class T>
Result<T, ArgError> decode_arg(std::string_view command, std::string_view key, const Payload& payload) {
    auto found = find_arg(command, key, arg_kind_of<T>(), payload);
    if (!found) return fail(std::move(found).error());
    if (!*found) return T{};  // an absent optional argument
    auto decoded = json::read_value<T>(**found);
    if (!decoded) return fail(ArgError{arg_refusal(key, command, decoded.error().message)});
    return std::move(decoded).value();
}

}  // namespace tallowbox::ipc
