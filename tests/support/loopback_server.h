#pragma once
// HTTP and HTTPS servers on 127.0.0.1 for download tests, each on a port the system picks,
// serving on their own thread until destroyed.

#include <httplib.h>  // built with OpenSSL support (see tests/CMakeLists.txt)

#include <memory>
#include <string>
#include <thread>

#include "support/test_tls.h"

namespace tallowbox::testing {

class LoopbackServer {
public:
    static std::unique_ptr<LoopbackServer> https(const TestCertificates& certificates);
    static std::unique_ptr<LoopbackServer> http();
    ~LoopbackServer();

    // Register handlers before start().
    httplib::Server& routes() { return *server_; }
    void start();
    // "https://127.0.0.1:<port>" or "http://127.0.0.1:<port>".
    std::string base_url() const;

private:
    LoopbackServer(std::unique_ptr<httplib::Server> server, std::string scheme);
    std::unique_ptr<httplib::Server> server_;
    std::string scheme_;
    int port_ = 0;
    std::thread thread_;
};

}  // namespace tallowbox::testing
