#include "testhost/bounded_server.h"

#include <thread>

#include <gtest/gtest.h>

#include "support/raw_http.h"

namespace tallowbox::testhost {
namespace {

using namespace std::chrono_literals;

class RunningServer {
public:
    explicit RunningServer(ServerLimits limits) : server_(limits) {
        server_.Get("/", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("ok", "text/plain");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        for (int wait = 0; wait < 5000 && !server_.is_running(); ++wait) std::this_thread::sleep_for(1ms);
    }
    ~RunningServer() {
        server_.stop();
        thread_.join();
    }
    std::uint16_t port() const { return static_cast<std::uint16_t>(port_); }

private:
    BoundedServer server_;
    int port_ = 0;
    std::thread thread_;
};

TEST(BoundedServer, ARequestThatDoesNotArriveByTheDeadlineIsNotAnswered) {
    RunningServer server(ServerLimits{.workers = 2, .request_deadline = 300ms});
    const std::vector<std::string> parts = {"GET / HTTP/1.1\r\n", "Host: 127.0.0.1\r\n", "Accept: */*\r\n",
                                            "X-One: 1\r\n",       "X-Two: 2\r\n",         "X-Three: 3\r\n",
                                            "\r\n"};
    std::string whole;
    for (const auto& part : parts) whole += part;

    EXPECT_EQ(testing::status_line(testing::exchange_raw(server.port(), {.parts = {whole}})), "HTTP/1.1 200 OK");
    auto trickled = testing::exchange_raw(server.port(), {.parts = parts, .pause_between = 150ms});
    EXPECT_NE(testing::status_line(trickled), "HTTP/1.1 200 OK");
}

}  // namespace
}  // namespace tallowbox::testhost
