#pragma once
// The arguments of one command call as the page sent them: a parsed JSON value (normally an object
// keyed by camelCase argument names) or a raw byte payload, against which every argument fails.

#include <optional>

#include <nlohmann/json.hpp>

namespace tallowbox::ipc {

using ArgsValue = nlohmann::json;

struct Payload {
    std::optional<ArgsValue> json;  // empty: the call carried raw bytes

    static Payload from_json(ArgsValue value) { return Payload{std::move(value)}; }
    static Payload raw_bytes() { return Payload{std::nullopt}; }
};

}  // namespace tallowbox::ipc
