#pragma once
// Runs one job on a thread of its own with a stack of a given size and waits for it. Used at
// start-up, where building the application context needs more stack than a default thread offers.

#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "core/result.h"

namespace tallowbox {

inline constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;

struct StackThreadFailure {
    enum class Kind {
        kNotCreated,  // the thread could not be started (message: the system's reason)
        kJobFailed,   // the job threw (message: what it said)
    };
    Kind kind;
    std::string message;
};

// Runs `job` on a new thread named `name` with `stack_size` bytes of stack and joins it.
Result<void, StackThreadFailure> run_on_stack_thread(std::size_t stack_size, const std::string& name,
                                                     std::function<void()> job);

template <class T>
Result<T, StackThreadFailure> run_on_stack_thread(std::size_t stack_size, const std::string& name,
                                                  std::function<T()> job) {
    std::optional<T> value;
    auto ran = run_on_stack_thread(stack_size, name, [&] { value.emplace(job()); });
    if (!ran) return fail(std::move(ran.error()));
    return std::move(*value);
}

}  // namespace tallowbox
