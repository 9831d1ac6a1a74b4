#pragma once
// What travels between the page's injected bridge and the shell. A request is the command name,
// a line feed, then the arguments as JSON text, so the name can be checked before anything of the
// arguments is read. A reply is one JSON text:
//   {"ok":true,"value":<result>}          the command's result
//   {"ok":false,"error":{"code":..,"message":..}}   the command body failed
//   {"ok":false,"refusal":"<text>"}       the shell refused the call (not allowed, not found ...)
// The page resolves with the value, rejects with the error object, or rejects with the plain text.

#include <string>
#include <string_view>

#include "core/result.h"
#include "ipc/answer.h"
#include "ipc/payload.h"
#include "json/value.h"

namespace tallowbox::webview {

struct BridgeRequest {
    std::string_view command;
    std::string_view args_json;
};

// The name and the arguments, or the refusal the page gets: the text holds no line feed, or is
// longer than a request may be (ipc/request_limit.h), which is refused before anything is parsed.
Result<BridgeRequest, std::string> split_bridge_request(std::string_view text);

// The arguments as the dispatcher takes them; text that is not JSON becomes a payload that every
// argument refuses.
ipc::Payload parse_payload(std::string_view args_json);

// The arguments of one of the shell's own commands; anything but an object reads as no arguments.
json::Value parse_shell_args(std::string_view args_json);

std::string encode_bridge_reply(const ipc::Answer& answer);

}  // namespace tallowbox::webview
