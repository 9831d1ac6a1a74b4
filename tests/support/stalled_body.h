#pragma once
// A download that stalls: served with its whole length announced, each request gets nothing more,
// from a chosen moment on, until the test lets it go, so that only the client's time-out
// (runtime/endpoints.h's transfer_timeout, made short by the test) ends it.

#include <httplib.h>  // built with OpenSSL support (see tests/CMakeLists.txt)

#include <memory>
#include <string>

namespace tallowbox::testing {

// Where the answer stops: before its headers, after them before the first body byte, or after the
// first half of the body.
enum class StallAt { kBeforeHeaders, kBeforeBody, kInBody };

class StalledBody {
public:
    // Serves `body` so at `path` of `routes`. Let go (release()) before the server stops.
    StalledBody(httplib::Server& routes, const std::string& path, std::string body, StallAt at = StallAt::kInBody);
    ~StalledBody();
    StalledBody(const StalledBody&) = delete;
    StalledBody& operator=(const StalledBody&) = delete;

    // Returns once a request has had what it gets and waits for the rest.
    void wait_until_stalled() const;
    // How many requests have reached it.
    int requests() const;
    // Every held request ends (its connection cut), and later ones are cut at once.
    void release();

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace tallowbox::testing
