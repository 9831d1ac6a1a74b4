/*
 * Builds the three kinds of answer: values and refusals carry their text through unchanged, while
 * errors are written as JSON here, so a value must already be compact JSON when passed in.
 */
#include "ipc/answer.h"

#include "json/writer.h"

namespace tallowbox::ipc {

Answer value_answer(std::string compact_json) { return {Answer::Kind::kValue, std::move(compact_json)}; }

// {"code":...,"message":...}, in that order.
Answer error_answer(const CommandError& error) {
    json::Writer out;
    out.begin_object();
    out.key("code");
    out.string(error.code);
    out.key("message");
    out.string(error.message);
    out.end_object();
    return {Answer::Kind::kError, out.take()};
}

Answer refusal_answer(std::string text) { return {Answer::Kind::kRefusal, std::move(text)}; }

}  // namespace tallowbox::ipc
