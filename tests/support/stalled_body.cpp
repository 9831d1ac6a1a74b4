/*
 * Registers a GET route whose answer stops at a chosen point and stays there until the test lets
 * it go. The server's handler threads and the test thread share one State, guarded by its mutex:
 * handlers raise the counters and sleep on the condition variable, while the test reads the
 * counters, waits for a stall and sets the released flag. A held request blocks the thread that
 * serves it, so the release has to come before the server is stopped.
 */
#include "support/stalled_body.h"

#include <condition_variable>
#include <mutex>

namespace tallowbox::testing {

struct StalledBody::State {
    std::string body;
    StallAt at;
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    int requests = 0;
    int stalled = 0;
    bool released = false;

    // Counts the request as stalled and holds it until release().
    void hold() {
        std::unique_lock lock(mutex);
        ++stalled;
        changed.notify_all();
        // The predicate covers spurious wake-ups and lets a request that arrives after release()
        // pass without sleeping.
        changed.wait(lock, [&] { return released; });
    }
};

StalledBody::StalledBody(httplib::Server& routes, const std::string& path, std::string body, StallAt at)
    : state_(std::make_shared<State>()) {
    state_->body = std::move(body);
    state_->at = at;
    // The handler captures the shared state by value instead of `this`, because the route stays in
    // the server after this object is destroyed.
    routes.Get(path, [state = state_](const httplib::Request&, httplib::Response& res) {
        {
            std::lock_guard lock(state->mutex);
            ++state->requests;
        }
        if (state->at == StallAt::kBeforeHeaders) state->hold();
        res.set_content_provider(state->body.size(), "application/zip",
                                 [state](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     // With kBeforeHeaders the waiting was done above, so the body
                                     // is given up at once; returning false makes httplib drop the
                                     // connection short of the announced length.
                                     if (offset > 0 || state->at == StallAt::kBeforeHeaders) return false;
                                     if (state->at == StallAt::kInBody) {
                                         // The division rounds down: of an 11-byte body 5 bytes go
                                         // out, and the client goes on waiting for the other 6.
                                         sink.write(state->body.data(), state->body.size() / 2);
                                     }
                                     state->hold();
                                     return false;
                                 });
    });
}

StalledBody::~StalledBody() { release(); }

void StalledBody::wait_until_stalled() const {
    std::unique_lock lock(state_->mutex);
    // `stalled` is not lowered again, so after a first stall this returns at once, even when that
    // request has ended.
    state_->changed.wait(lock, [&] { return state_->stalled > 0; });
}

int StalledBody::requests() const {
    std::lock_guard lock(state_->mutex);
    return state_->requests;
}

void StalledBody::release() {
    std::lock_guard lock(state_->mutex);
    state_->released = true;
    state_->changed.notify_all();
}

}  // namespace tallowbox::testing
