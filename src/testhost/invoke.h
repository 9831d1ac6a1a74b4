#pragma once
// One page call over HTTP, answered the way the shell answers a call of its window's page:
//
//   in:  {"window": "main", "cmd": "app_info", "args": {...}}   (window defaults to "main", args to {})
//   out: {"ok": <value>} | {"error": {"code": ..., "message": ...}} | {"refused": "<text>"}
//
// The page counts as one of the application's own origin. The command host checks the call first;
// the shell's own commands ("plugin:...") go to the recorded shell, the others to the dispatcher.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "ipc/answer.h"
#include "ipc/command_host.h"
#include "testhost/recorded_shell.h"

namespace tallowbox::testhost {

// One call's answer as the body {<member>}, kept as the command gave it and handed out in pieces,
// so an answer of megabytes is never copied on its way to the socket.
class InvokeReply {
public:
    explicit InvokeReply(ipc::Answer answer);
    InvokeReply(const InvokeReply&) = delete;
    InvokeReply& operator=(const InvokeReply&) = delete;

    std::size_t size() const;
    // Hands the body's bytes from `offset` to its end to `write`, piece by piece; false as soon as
    // `write` refuses one.
    bool write_from(std::size_t offset, const std::function<bool(const char*, std::size_t)>& write) const;

private:
    ipc::Answer answer_;
    std::string start_;      // "{" and the member's start
    std::string_view text_;  // the answer's text, where it lies
};

// Waits for the command's answer.
std::shared_ptr<const InvokeReply> answer_invoke(ipc::CommandHost& commands, RecordedShell& shell,
                                                 std::string_view body);

}  // namespace tallowbox::testhost
