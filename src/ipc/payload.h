#pragma once
// The arguments of one command call as the page sent them: a parsed JSON value (normally an object
// keyed by camelCase argument names) or a raw byte payload, against which every argument fails.

#include <optional>

#include "json/value.h"

namespace tallowbox::ipc {

struct Payload {
    std::optional<json::Value> json;  // empty: the call carried raw bytes

    static Payload from_json(json::Value value) { return Payload{std::move(value)}; }
    static Payload raw_bytes() { return Payload{std::nullopt}; }
};

}  // namespace tallowbox::ipc
