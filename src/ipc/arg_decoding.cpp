#include "ipc/arg_decoding.h"

#include <limits>

namespace tallowbox::ipc {
namespace {

std::string describe(const ArgsValue& value) {
    switch (value.type()) {
        case ArgsValue::value_t::null: return "null";
        case ArgsValue::value_t::boolean: return value.get<bool>() ? "boolean `true`" : "boolean `false`";
        case ArgsValue::value_t::number_integer:
        case ArgsValue::value_t::number_unsigned: return "integer `" + value.dump() + "`";
        case ArgsValue::value_t::number_float: return "floating point `" + value.dump() + "`";
        case ArgsValue::value_t::string: return "string " + value.dump();
        case ArgsValue::value_t::array: return "sequence";
        default: return "map";
    }
}

std::string invalid_type(const ArgsValue& found, std::string_view expected) {
    return "invalid type: " + describe(found) + ", expected " + std::string(expected);
}

std::string invalid_value(const ArgsValue& found, std::string_view expected) {
    return "invalid value: " + describe(found) + ", expected " + std::string(expected);
}

// An unsigned integer up to `max`: negative or larger integers are value errors, anything else a
// type error.
Result<std::uint64_t, ArgError> read_unsigned(const ArgsValue& value, std::uint64_t max, std::string_view expected) {
    if (value.is_number_unsigned() && value.get<std::uint64_t>() <= max) return value.get<std::uint64_t>();
    if (value.is_number_integer()) return fail(ArgError{invalid_value(value, expected)});
    return fail(ArgError{invalid_type(value, expected)});
}

}  // namespace

Result<std::string, ArgError> ArgDecoder<std::string>::decode(const ArgsValue& value) {
    if (!value.is_string()) return fail(ArgError{invalid_type(value, "a string")});
    return value.get<std::string>();
}

Result<std::optional<std::string>, ArgError> ArgDecoder<std::optional<std::string>>::decode(const ArgsValue& value) {
    if (value.is_null()) return std::optional<std::string>();
    auto text = ArgDecoder<std::string>::decode(value);
    if (!text) return fail(std::move(text).error());
    return std::optional<std::string>(std::move(text).value());
}

Result<std::optional<std::uint64_t>, ArgError> ArgDecoder<std::optional<std::uint64_t>>::decode(const ArgsValue& value) {
    if (value.is_null()) return std::optional<std::uint64_t>();
    auto number = read_unsigned(value, std::numeric_limits<std::uint64_t>::max(), "u64");
    if (!number) return fail(std::move(number).error());
    return std::optional<std::uint64_t>(*number);
}

Result<bool, ArgError> ArgDecoder<bool>::decode(const ArgsValue& value) {
    if (!value.is_boolean()) return fail(ArgError{invalid_type(value, "a boolean")});
    return value.get<bool>();
}

Result<std::vector<std::string>, ArgError> ArgDecoder<std::vector<std::string>>::decode(const ArgsValue& value) {
    if (!value.is_array()) return fail(ArgError{invalid_type(value, "a sequence")});
    std::vector<std::string> texts;
    texts.reserve(value.size());
    for (const auto& element : value) {
        auto text = ArgDecoder<std::string>::decode(element);
        if (!text) return fail(std::move(text).error());
        texts.push_back(std::move(text).value());
    }
    return texts;
}

Result<std::vector<std::uint8_t>, ArgError> ArgDecoder<std::vector<std::uint8_t>>::decode(const ArgsValue& value) {
    if (!value.is_array()) return fail(ArgError{invalid_type(value, "a sequence")});
    std::vector<std::uint8_t> bytes;
    bytes.reserve(value.size());
    for (const auto& element : value) {
        auto byte = read_unsigned(element, 255, "u8");
        if (!byte) return fail(std::move(byte).error());
        bytes.push_back(static_cast<std::uint8_t>(*byte));
    }
    return bytes;
}

std::string arg_refusal(std::string_view key, std::string_view command, std::string_view text) {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(text);
}

Result<const ArgsValue*, ArgError> find_arg(std::string_view command, std::string_view key, ArgKind kind,
                                               const Payload& payload) {
    if (!payload.json) {
        return fail(ArgError{arg_refusal(key, command,
                                         "command " + std::string(command) + " expected a value for key " +
                                             std::string(key) + " but the IPC call used a bytes payload")});
    }
    const ArgsValue& args = *payload.json;
    if (args.is_object()) {
        auto it = args.find(key);
        if (it != args.end()) return &*it;
    }
    if (is_optional_kind(kind)) return static_cast<const ArgsValue*>(nullptr);
    return fail(ArgError{arg_refusal(key, command,
                                     "command " + std::string(command) + " missing required key " + std::string(key))});
}

}  // namespace tallowbox::ipc
