/*
 * Points the endpoint settings at one local HTTPS server and counts the requests for each served
 * path. The base URL is read in the constructor, so the server must have its port before start()
 * is called.
 */
#include "support/runtime_server.h"

namespace tallowbox::testing {

RuntimeServer::RuntimeServer()
    : certificates_(make_test_certificates(dir.path())), server_(LoopbackServer::https(certificates_)) {
    const std::string base = server_->base_url();
    env.values = {
        {"TALLOWBOX_API_BASE", base},
        {"TALLOWBOX_STORAGE_BASE", base},
        {"TALLOWBOX_GITHUB_API_BASE", base},
        {"TALLOWBOX_GITHUB_WEB_BASE", base},
        {"TALLOWBOX_CA_FILE", certificates_.ca_file.string()},
    };
}

void RuntimeServer::serve(const std::string& path, std::string body, int status) {
    server_->routes().Get(
        path, [this, path, body = std::move(body), status](const httplib::Request&, httplib::Response& res) {
            {
                // Handlers run on the server's threads while a test may call hits(), so both take
                // the lock around the map.
                std::lock_guard lock(mutex_);
                ++hits_[path];
            }
            res.status = status;
            res.set_content(body, "application/octet-stream");
        });
}

int RuntimeServer::hits(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
}

}  // namespace tallowbox::testing
