#pragma once
// One loopback HTTPS server standing in for the maker's API, release storage and GitHub, with
// the endpoint settings pointed at it and its certificate authority trusted. Register routes,
// then call start().

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/services.h"
#include "support/endpoint_overrides.h"
#include "support/fake_env.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"

namespace tallowbox::testing {

class RuntimeServer {
public:
    RuntimeServer();

    // Serves `body` at `path` with a Content-Length, counting the requests.
    void serve(const std::string& path, std::string body, int status = 200);
    void start() { server_->start(); }
    int hits(const std::string& path) const;
    std::string url(const std::string& path) const { return server_->base_url() + path; }
    httplib::Server& routes() { return server_->routes(); }

    TempDir dir;
    testing::FakeEnv env;

private:
    TestCertificates certificates_;
    std::unique_ptr<LoopbackServer> server_;
    platform::ScopedPlatform scoped_{{.env = &env, .clock = nullptr, .random = nullptr}};
    ScopedEndpointOverrides overrides_;
    mutable std::mutex mutex_;
    std::map<std::string, int> hits_;
};

}  // namespace tallowbox::testing
