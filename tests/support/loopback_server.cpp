#include "support/loopback_server.h"

#include <chrono>
#include <stdexcept>

#include "testhost/request_parser_tables.h"

namespace tallowbox::testing {

LoopbackServer::LoopbackServer(std::unique_ptr<httplib::Server> server, std::string scheme)
    : server_(std::move(server)), scheme_(std::move(scheme)) {
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("loopback server: bind failed");
}

std::unique_ptr<LoopbackServer> LoopbackServer::https(const TestCertificates& certificates) {
    auto server = std::make_unique<httplib::SSLServer>(certificates.cert_file.c_str(), certificates.key_file.c_str());
    if (!server->is_valid()) throw std::runtime_error("loopback server: bad certificate");
    return std::unique_ptr<LoopbackServer>(new LoopbackServer(std::move(server), "https"));
}

std::unique_ptr<LoopbackServer> LoopbackServer::http() {
    return std::unique_ptr<LoopbackServer>(new LoopbackServer(std::make_unique<httplib::Server>(), "http"));
}

// The parser tables are built before the thread exists, so that call has returned when serving
// begins. The wait ends once the server runs, or after 5000 sleeps of a millisecond.
void LoopbackServer::start() {
    testhost::build_request_parser_tables();
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    for (int i = 0; i < 5000 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackServer::~LoopbackServer() {
    server_->stop();
    // Not joinable when start was never called; a running thread must be joined before its member
    // is destroyed, or the program terminates.
    if (thread_.joinable()) thread_.join();
}

std::string LoopbackServer::base_url() const { return scheme_ + "://127.0.0.1:" + std::to_string(port_); }

}  // namespace tallowbox::testing
