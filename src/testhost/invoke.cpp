/*
 * Turns one JSON request body into a command call, and its answer into a body that can be sent in
 * pieces. answer_for parses the body, makes the call and blocks until the answer comes;
 * InvokeReply then puts braces around that answer and leaves its text where it lies.
 */
#include "testhost/invoke.h"

#include <future>
#include <memory>

#include "json/json.h"
#include "ipc/line_protocol.h"
#include "ipc/permissions.h"
#include "webview/bridge_protocol.h"

namespace tallowbox::testhost {
namespace {

struct InvokeFields {
    std::string window = "main";
    std::string cmd;
    json::Value args = json::Value(json::Value::Object{});
};

constexpr auto json_record(json::Is<InvokeFields>) {
    return json::record<InvokeFields>(
        "Invoke", json::UnknownKeys::Ignore, json::field("window", &InvokeFields::window, json::default_when_missing),
        json::field("cmd", &InvokeFields::cmd), json::field("args", &InvokeFields::args, json::default_when_missing));
}

// The shell's answer to a message it cannot read.
constexpr std::string_view kUnreadable = "The request could not be read.";

ipc::Answer answer_for(ipc::CommandHost& commands, RecordedShell& shell, std::string_view body) {
    auto request = json::read_text<InvokeFields>(body);
    if (!request) return ipc::refusal_answer(std::string(kUnreadable));
    const ipc::Caller caller{request->window, ipc::PageOrigin::kApp};
    json::Value& args = request->args;
    auto answer = std::make_shared<std::promise<ipc::Answer>>();
    auto arrived = answer->get_future();
    // caller and args are captured by reference, which relies on get() below keeping this frame
    // alive until the answer is set. The answer must come only once: a second set_value would
    // throw.
    commands.call(
        caller, request->cmd, [&args] { return ipc::Payload::from_json(std::move(args)); },
        [answer](ipc::Answer given) { answer->set_value(std::move(given)); },
        [&shell, &caller, &args](std::string_view name, ipc::Responder respond) {
            respond(shell.run(caller.window, name, webview::parse_shell_args(json::write_compact(args))));
        });
    return arrived.get();
}

}  // namespace

InvokeReply::InvokeReply(ipc::Answer answer) : answer_(std::move(answer)) {
    // Taken from the member, not from the moved-out parameter: text_ is a view and must point into
    // the answer this object keeps.
    auto member = ipc::answer_member(answer_);
    start_ = "{" + member.start;
    text_ = member.text;
}

std::size_t InvokeReply::size() const { return start_.size() + text_.size() + 1; }

// offset shrinks by the size of each piece it skips. With a 6-byte start_ and a 10-byte text_,
// offset 8 skips start_, becomes 2, writes the last 8 bytes of text_, then the closing brace.
bool InvokeReply::write_from(std::size_t offset, const std::function<bool(const char*, std::size_t)>& write) const {
    for (const std::string_view piece : {std::string_view(start_), text_, std::string_view("}")}) {
        if (offset >= piece.size()) {
            offset -= piece.size();
            continue;
        }
        if (!write(piece.data() + offset, piece.size() - offset)) return false;
        offset = 0;
    }
    return true;
}

std::shared_ptr<const InvokeReply> answer_invoke(ipc::CommandHost& commands, RecordedShell& shell,
                                                 std::string_view body) {
    return std::make_shared<const InvokeReply>(answer_for(commands, shell, body));
}

}  // namespace tallowbox::testhost
