/*
 * Reads requests line by line, hands each to a CommandHost and writes the answers as they come,
 * possibly from other threads. Parsing gives either a request or a refusal that keeps the id where
 * one was found. A shared counter goes up before a line is handled and down once its answer is
 * written, so the loop's end can wait for the last one. One mutex guards both the counter and the
 * output.
 */
#include "ipc/line_protocol.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "ipc/line_reader.h"
#include "ipc/request_limit.h"
#include "json/json.h"

namespace tallowbox::ipc {
namespace {

struct RequestFields {
    json::Value id;
    std::string window = "main";
    std::string origin = "app";
    std::string cmd;
    json::Value args = json::Value(json::Value::Object{});
    bool bytes = false;
};

// Only `cmd` lacks default_when_missing, so a request without it fails to read; the other fields
// keep the initialisers of RequestFields.
constexpr auto json_record(json::Is<RequestFields>) {
    return json::record<RequestFields>(
        "Request", json::UnknownKeys::Ignore, json::field("id", &RequestFields::id, json::default_when_missing),
        json::field("window", &RequestFields::window, json::default_when_missing),
        json::field("origin", &RequestFields::origin, json::default_when_missing),
        json::field("cmd", &RequestFields::cmd), json::field("args", &RequestFields::args, json::default_when_missing),
        json::field("bytes", &RequestFields::bytes, json::default_when_missing));
}

// Matching is exact, so "App" or a misspelt name becomes kForeign, which Permissions grants
// nothing.
PageOrigin origin_named(std::string_view name) {
    if (name == "app") return PageOrigin::kApp;
    if (name == "dev") return PageOrigin::kDevServer;
    return PageOrigin::kForeign;
}

// The id of a request object, so that even a request that fails to read is answered with it.
json::Value id_of(const json::Value& request) {
    if (!request.is_object()) return {};
    const auto& members = request.object();
    // Searched from the back, so the last of several `id` members counts.
    auto last = std::find_if(members.rbegin(), members.rend(), [](const json::Member& m) { return m.key == "id"; });
    return last == members.rend() ? json::Value() : last->value;
}

// Counts the requests still waiting for their answer.
struct InFlight {
    std::mutex mutex;
    std::condition_variable idle;
    std::size_t count = 0;
};

}  // namespace

Result<LineRequest, LineRefusal> parse_request_line(std::string_view line) {
    auto parsed = json::parse(line);
    if (!parsed) return fail(LineRefusal{{}, "invalid request line: " + parsed.error().message});
    auto fields = json::read_value<RequestFields>(*parsed);
    if (!fields) return fail(LineRefusal{id_of(*parsed), "invalid request line: " + fields.error().message});
    auto& f = *fields;
    // With `bytes` set, whatever `args` held is dropped.
    return LineRequest{std::move(f.id), std::move(f.window), origin_named(f.origin), std::move(f.cmd),
                       f.bytes ? Payload::raw_bytes() : Payload::from_json(std::move(f.args))};
}

AnswerMember answer_member(const Answer& answer) {
    switch (answer.kind) {
        case Answer::Kind::kValue: return {"\"ok\":", answer.text};
        case Answer::Kind::kError: return {"\"error\":", answer.text};
        case Answer::Kind::kRefusal: break;
    }
    // A refusal is plain text and has to be quoted here, while the texts of the other two kinds
    // are already JSON and go out as they are.
    std::string start = "\"refused\":";
    json::append_quoted(start, answer.text);
    return {std::move(start), {}};
}

void write_answer_line(std::ostream& out, const json::Value& id, const Answer& answer) {
    const AnswerMember member = answer_member(answer);
    out << "{\"id\":" << json::write_compact(id) << ',' << member.start;
    out.write(member.text.data(), static_cast<std::streamsize>(member.text.size()));
    out << "}\n";
}

void serve_lines(std::istream& in, std::ostream& out, CommandHost& host) {
    // Answers are written only by `write`, under the lock. A tied input stream (std::cin is tied
    // to std::cout) would flush `out` before every read without that lock, while workers write.
    std::ostream* tied = in.tie(nullptr);
    auto in_flight = std::make_shared<InFlight>();
    // Shares ownership of the counter, because the thread writing the last answer may still be
    // releasing the mutex when the waiting thread wakes and returns. `out` is only referenced and
    // must outlast every answer.
    auto write = [in_flight, &out](const json::Value& id, const Answer& answer) {
        std::lock_guard lock(in_flight->mutex);
        write_answer_line(out, id, answer);
        out.flush();
        if (--in_flight->count == 0) in_flight->idle.notify_all();
    };
    LineReader lines(*in.rdbuf(), kRequestLimit);
    while (auto line = lines.next()) {
        // An overlong line comes with empty text, so without the first test it would pass for a
        // blank line and never be refused.
        if (!line->too_long && line->text.find_first_not_of(" \t\r") == std::string_view::npos) continue;
        {
            std::lock_guard lock(in_flight->mutex);
            // Counted before the call, since the answer may arrive before host.call returns;
            // otherwise the unsigned count would wrap below zero.
            ++in_flight->count;
        }
        if (line->too_long) {
            write({}, refusal_answer("invalid request line: longer than " + std::to_string(kRequestLimit) + " bytes"));
            continue;
        }
        auto request = parse_request_line(line->text);
        if (!request) {
            write(request.error().id, refusal_answer(std::move(request.error().text)));
            continue;
        }
        auto& r = *request;
        // The Caller only views `r.window`, which ends with this loop pass.
        host.call(Caller{r.window, r.origin}, r.cmd, std::move(r.payload),
                  [write, id = std::move(r.id)](Answer answer) { write(id, answer); });
    }
    {
        std::unique_lock lock(in_flight->mutex);
        // A responder that is never called keeps this waiting for good.
        in_flight->idle.wait(lock, [&] { return in_flight->count == 0; });
    }
    in.tie(tied);
}

}  // namespace tallowbox::ipc
