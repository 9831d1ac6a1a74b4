#include "webview/bridge_protocol.h"

#include <nlohmann/json.hpp>

namespace tallowbox::webview {
namespace {

// Deeper arguments than any command takes are not worth building a tree for.
constexpr int kMaxArgsDepth = 128;

}  // namespace

std::optional<BridgeRequest> split_bridge_request(std::string_view text) {
    const auto newline = text.find('\n');
    if (newline == std::string_view::npos) return std::nullopt;
    return BridgeRequest{text.substr(0, newline), text.substr(newline + 1)};
}

ipc::Payload parse_payload(std::string_view args_json) {
    bool too_deep = false;
    auto value = nlohmann::json::parse(
        args_json,
        [&](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
            if (depth > kMaxArgsDepth) too_deep = true;
            return !too_deep;
        },
        /*allow_exceptions=*/false);
    if (too_deep || value.is_discarded()) return ipc::Payload::raw_bytes();
    return ipc::Payload::from_json(std::move(value));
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
    return R"({"ok":false,"refusal":)" +
           nlohmann::json(answer.text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "}";
}

}  // namespace tallowbox::webview
