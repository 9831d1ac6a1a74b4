#pragma once
// The test host's channel: one JSON request per line in, one JSON answer per line out, so tests,
// benchmarks and scripts reach the commands without a window.
//
//   in:  {"id": any, "window": "main", "origin": "app", "cmd": "app_info", "args": {}, "bytes": false}
//        window defaults to "main", origin to "app" ("dev" is the development server, anything
//        else a foreign page), args to {}; "bytes": true sends a raw byte payload instead.
//   out: {"id":...,"ok":<value>}                             the body's result
//        {"id":...,"error":{"code":...,"message":...}}       the body's CommandError
//        {"id":...,"refused":"<text>"}                       a refusal, or a line that is no request
//
// Answers carry the request's id and may come in another order than the requests.

#include <istream>
#include <ostream>
#include <string>
#include <string_view>

#include "core/result.h"
#include "ipc/answer.h"
#include "ipc/command_host.h"
#include "json/value.h"
#include "ipc/payload.h"
#include "ipc/permissions.h"

namespace tallowbox::ipc {

struct LineRequest {
    json::Value id;
    std::string window;
    PageOrigin origin = PageOrigin::kApp;
    std::string cmd;
    Payload payload;
};

// A line that is no request; `id` is the line's id when it has one.
struct LineRefusal {
    json::Value id;
    std::string text;
};

Result<LineRequest, LineRefusal> parse_request_line(std::string_view line);

// The answer's one member, "ok":<value>, "error":{"code":...,"message":...} or "refused":"<text>",
// in the two pieces it is written in, one after the other: its start ("ok": or "error":, or the
// whole member of a refusal) and then the answer's text where it lies, so an answer of megabytes
// is never copied into a line first. `text` views the answer, which must outlive it.
struct AnswerMember {
    std::string start;
    std::string_view text;

    std::size_t size() const { return start.size() + text.size(); }
};
AnswerMember answer_member(const Answer& answer);

// Writes one answer line and its line break.
void write_answer_line(std::ostream& out, const json::Value& id, const Answer& answer);

// Answers every line of `in` on `out` (blank lines are skipped) and returns once the input has
// ended and every answer is written. A line longer than a request may be (ipc/request_limit.h)
// is refused without an id once it has passed, never kept whole.
void serve_lines(std::istream& in, std::ostream& out, CommandHost& host);

}  // namespace tallowbox::ipc
