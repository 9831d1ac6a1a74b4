#pragma once
// The one answer a page gets for one command call.

#include <functional>
#include <string>

#include "core/command_error.h"

namespace tallowbox::ipc {

struct Answer {
    enum class Kind {
        kValue,    // the body's result
        kError,    // the body's CommandError
        kRefusal,  // the shell's plain-text refusal: not allowed, not found, undecodable arguments
    };
    Kind kind;
    // kValue: compact JSON. kError: compact {"code":...,"message":...}. kRefusal: the text itself.
    std::string text;
};

Answer value_answer(std::string compact_json);
Answer error_answer(const CommandError& error);
Answer refusal_answer(std::string text);

// Receives the answer of one request, exactly once, on whatever thread finished the request.
using Responder = std::function<void(Answer)>;

}  // namespace tallowbox::ipc
