/*
 * Looks up one named argument in a call's payload and words the refusal when it cannot be had.
 * Decoding the value found is left to the caller.
 */
#include "ipc/arg_decoding.h"

#include <algorithm>

namespace tallowbox::ipc {

std::string arg_refusal(std::string_view key, std::string_view command, std::string_view text) {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(text);
}

Result<const json::Value*, ArgError> find_arg(std::string_view command, std::string_view key, ArgKind kind,
                                              const Payload& payload) {
    if (!payload.json) {
        return fail(ArgError{arg_refusal(key, command,
                                         "command " + std::string(command) + " expected a value for key " +
                                             std::string(key) + " but the IPC call used a bytes payload")});
    }
    if (payload.json->is_object()) {
        const auto& members = payload.json->object();
        // Searched from the back so that the last of repeated keys wins: {"a":1,"a":2} gives 2.
        // The pointer returned leads into the payload and is good only while that lives.
        auto last = std::find_if(members.rbegin(), members.rend(), [&](const json::Member& m) { return m.key == key; });
        if (last != members.rend()) return &last->value;
    }
    // A null pointer is a success meaning "absent", unlike a pointer to a JSON null that was sent.
    // A payload that is not an object ends up here too, as if the key were missing.
    if (is_optional_kind(kind)) return static_cast<const json::Value*>(nullptr);
    return fail(ArgError{
        arg_refusal(key, command, "command " + std::string(command) + " missing required key " + std::string(key))});
}

std::string text_arg_or_empty(const Payload& payload, std::string_view key) {
    auto value = find_arg({}, key, ArgKind::kText, payload);
    // The order matters: first that the lookup succeeded, then that a value is present, then that
    // it is a string.
    if (value && *value && (*value)->is_string()) return (*value)->string();
    return {};
}

}  // namespace tallowbox::ipc
