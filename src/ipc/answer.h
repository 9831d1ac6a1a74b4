#pragma once
// The one answer a page gets for one command call.

#include <atomic>
#include <cstddef>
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

// How large a command's answers come, so the next one is written into one buffer reserved ahead
// rather than one that doubles as it fills: each doubling copies what was written and touches
// fresh pages, which costs more than the writing itself for answers of megabytes. Learned from
// the command's last answer, with room for it to grow a little; capacity that is never written
// is never touched.
class AnswerSize {
public:
    std::size_t reserve() const {
        const std::size_t last = last_.load(std::memory_order_relaxed);
        return last + last / 8 + kSmallest;
    }
    void learn(std::size_t size) { last_.store(size, std::memory_order_relaxed); }

private:
    static constexpr std::size_t kSmallest = 128;
    std::atomic<std::size_t> last_{0};
};

// Receives the answer of one request, exactly once, on whatever thread finished the request.
using Responder = std::function<void(Answer)>;

}  // namespace tallowbox::ipc
