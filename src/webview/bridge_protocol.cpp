/*
 * Translates between the page's texts and the dispatcher's types. A request is split into name and
 * arguments, the arguments are parsed separately, and the answer is wrapped as one JSON text. The
 * split request holds views, so the caller's text must outlive it.
 */
#include "webview/bridge_protocol.h"

#include "ipc/request_limit.h"
#include "json/parse.h"
#include "json/writer.h"

namespace tallowbox::webview {

Result<BridgeRequest, std::string> split_bridge_request(std::string_view text) {
    if (text.size() > ipc::kRequestLimit) return fail(ipc::request_too_long_text());
    const auto newline = text.find('\n');
    if (newline == std::string_view::npos) return fail(std::string("The request could not be read."));
    // Only the first line feed separates; later ones stay in the arguments.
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
    if (answer.kind == ipc::Answer::Kind::kRefusal) {
        // A refusal is plain text and is quoted here, while values and errors go in unchanged and
        // so must already be JSON.
        std::string reply = R"({"ok":false,"refusal":)";
        json::append_quoted(reply, answer.text);
        return reply + "}";
    }
    const std::string_view start = answer.kind == ipc::Answer::Kind::kValue ? R"({"ok":true,"value":)"
                                                                            : R"({"ok":false,"error":)";
    // Sized ahead: the answer's text is copied once, into the reply the page receives.
    std::string reply;
    // The extra one is the closing brace: for the value true, 19 + 4 + 1 = 24 characters.
    reply.reserve(start.size() + answer.text.size() + 1);
    reply.append(start).append(answer.text).push_back('}');
    return reply;
}

}  // namespace tallowbox::webview
