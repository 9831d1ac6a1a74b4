#pragma once
// The runtime for commands that answer later: tasks run on their own threads, and work that blocks
// for long (downloads, archive extraction, runtime loader preparation) moves to a separate blocking pool.
// Joining a blocking job tells whether its worker returned or died, so a command can answer with
// its own error instead of never answering.

#include <cstddef>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "core/logging.h"
#include "ipc/worker_pool.h"

namespace tallowbox::ipc {

// Why a blocking job's worker died: the text of what it threw, taken on the worker's thread. An
// exception object is never handed to the joining thread, whose last reference would then free
// it through reference counts the thread sanitizer cannot see.
struct JobDeath {
    std::string what;
};

template <class T>
using JobOutcome = std::variant<T, JobDeath>;

template <class T>
class JoinHandle {
public:
    explicit JoinHandle(std::future<JobOutcome<T>> future) : future_(std::move(future)) {}

    // Waits for the job. Nothing when its worker died: the job threw, or it was dropped unrun.
    std::optional<T> join() {
        std::string why;
        try {
            JobOutcome<T> outcome = future_.get();
            if (T* value = std::get_if<0>(&outcome)) return std::move(*value);
            why = std::get<1>(std::move(outcome)).what;
        } catch (const std::exception& error) {
            why = error.what();
        }
        log::error(log::kMain, "Blocking task stopped unexpectedly" + (why.empty() ? why : ": " + why));
        return std::nullopt;
    }

private:
    std::future<JobOutcome<T>> future_;
};

struct RuntimeLimits {
    std::size_t task_threads = 8;
    std::size_t blocking_threads = 8;
};

class AsyncRuntime {
public:
    explicit AsyncRuntime(RuntimeLimits limits = {})
        : blocking_("blocking pool", limits.blocking_threads), tasks_("async task", limits.task_threads) {}

    void spawn(std::function<void()> task) { tasks_.post(std::move(task)); }

    template <class F, class T = std::invoke_result_t<F&>>
    JoinHandle<T> spawn_blocking(F work) {
        static_assert(!std::is_void_v<T>, "blocking work returns its outcome");
        auto promise = std::make_shared<std::promise<JobOutcome<T>>>();
        JoinHandle<T> handle(promise->get_future());
        blocking_.post([promise, work = std::move(work)]() mutable {
            try {
                promise->set_value(JobOutcome<T>(std::in_place_index<0>, work()));
            } catch (const std::exception& error) {
                promise->set_value(JobOutcome<T>(std::in_place_index<1>, JobDeath{error.what()}));
            } catch (...) {
                promise->set_value(JobOutcome<T>(std::in_place_index<1>, JobDeath{}));
            }
        });
        return handle;
    }

private:
    // Destroyed in reverse: tasks finish first, since they may still wait on blocking jobs.
    WorkerPool blocking_;
    WorkerPool tasks_;
};

}  // namespace tallowbox::ipc
