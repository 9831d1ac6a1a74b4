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
#include <type_traits>
#include <utility>

#include "core/logging.h"
#include "ipc/worker_pool.h"

namespace tallowbox::ipc {

template <class T>
class JoinHandle {
public:
    explicit JoinHandle(std::future<T> future) : future_(std::move(future)) {}

    // Waits for the job. Nothing when its worker died: the job threw, or it was dropped unrun.
    std::optional<T> join() {
        try {
            return future_.get();
        } catch (const std::exception& error) {
            log::error(log::kMain, std::string("Blocking task stopped unexpectedly: ") + error.what());
        } catch (...) {
            log::error(log::kMain, "Blocking task stopped unexpectedly");
        }
        return std::nullopt;
    }

private:
    std::future<T> future_;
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
        auto promise = std::make_shared<std::promise<T>>();
        JoinHandle<T> handle(promise->get_future());
        blocking_.post([promise, work = std::move(work)]() mutable {
            try {
                promise->set_value(work());
            } catch (...) {
                promise->set_exception(std::current_exception());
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
