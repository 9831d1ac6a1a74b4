#include "support/stalled_body.h"

#include <condition_variable>
#include <mutex>

namespace tallowbox::testing {

struct StalledBody::State {
    std::string body;
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    int requests = 0;
    int stalled = 0;
    bool released = false;
};

StalledBody::StalledBody(httplib::Server& routes, const std::string& path, std::string body)
    : state_(std::make_shared<State>()) {
    state_->body = std::move(body);
    routes.Get(path, [state = state_](const httplib::Request&, httplib::Response& res) {
        {
            std::lock_guard lock(state->mutex);
            ++state->requests;
        }
        res.set_content_provider(state->body.size(), "application/zip",
                                 [state](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     if (offset > 0) return false;
                                     sink.write(state->body.data(), state->body.size() / 2);
                                     std::unique_lock lock(state->mutex);
                                     ++state->stalled;
                                     state->changed.notify_all();
                                     state->changed.wait(lock, [&] { return state->released; });
                                     return false;
                                 });
    });
}

StalledBody::~StalledBody() { release(); }

void StalledBody::wait_until_stalled() const {
    std::unique_lock lock(state_->mutex);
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
