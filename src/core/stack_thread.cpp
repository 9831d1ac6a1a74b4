/*
 * Starts a pthread with its stack size set through attributes, a setting std::thread does not
 * have, and blocks until it ends. A Job on the caller's stack carries the work in and the failure
 * text out.
 */
#include "core/stack_thread.h"

#include <cstring>

#include <pthread.h>

namespace tallowbox {
namespace {

struct Job {
    std::function<void()> work;
    std::string name;
    std::optional<std::string> failure;
};

void* run_job(void* argument) {
    auto* job = static_cast<Job*>(argument);
    // Thread names are limited to 15 bytes; a longer one is only cut.
    pthread_setname_np(pthread_self(), job->name.substr(0, 15).c_str());
    // An exception leaving a thread's start function would end the process, so it is turned into
    // text that the caller reads after the join.
    try {
        job->work();
    } catch (const std::exception& error) {
        job->failure = error.what();
    } catch (...) {
        job->failure = "unknown failure";
    }
    return nullptr;
}

}  // namespace

Result<void, StackThreadFailure> run_on_stack_thread(std::size_t stack_size, const std::string& name,
                                                     std::function<void()> job) {
    Job state{std::move(job), name, std::nullopt};
    pthread_attr_t attributes;
    int error = pthread_attr_init(&attributes);
    // Each step runs only while error is 0. A size below the system's minimum, for example, gives
    // EINVAL here, skips pthread_create and is reported as kNotCreated.
    if (error == 0) error = pthread_attr_setstacksize(&attributes, stack_size);
    pthread_t thread{};
    if (error == 0) error = pthread_create(&thread, &attributes, run_job, &state);
    pthread_attr_destroy(&attributes);
    if (error != 0) return fail(StackThreadFailure{StackThreadFailure::Kind::kNotCreated, std::strerror(error)});
    // The new thread uses `state` in this frame, so the join must come before `failure` is read
    // and before the function returns.
    pthread_join(thread, nullptr);
    if (state.failure) return fail(StackThreadFailure{StackThreadFailure::Kind::kJobFailed, *state.failure});
    return {};
}

}  // namespace tallowbox
