#include "webview/bridge_protocol.h"

#include "json/parse.h"
#include "json/writer.h"

namespace tallowbox::webview {

std::optional<BridgeRequest> split_bridge_request(std::string_view text) {
    const auto newline = text.find('\n');
    if (newline == std::string_view::npos) return std::nullopt;
    return BridgeRequest{text.substr(0, newline), text.substr(newline + 1)};
}

ipc::Payload parse_payload(std::string_view args_json) {
    auto value = json::parse(args_json);
    if (!value) return ipc::Payload::raw_bytes();
    return ipc::Payload::from_json(std::move(*value));
}

json::Value parse_shell_args(std::string_view args_json) {
    auto value = json::parse(args_json);
    if (!value || !value->is_object()) return json::Value(json::Value::Object{});
    return std::move(*value);
}

std::string encode_bridge_reply(const ipc::Answer& answer) {
    switch (answer.kind) {
        case ipc::Answer::Kind::kValue:
            return R"({"ok":true,"value":)" + answer.text + "}";
        case ipc::Answer::Kind::kError:
            return R"({"ok":false,"error":)" + answer.text + "}";
        case ipc::Answer::Kind::kRefusal:
            break;
    }
    std::string reply = R"({"ok":false,"refusal":)";
    json::append_quoted(reply, answer.text);
    return reply + "}";
}

}  // namespace tallowbox::webview
