/*
 * Runs a BoundedServer on a free loopback port inside the test process and sends it raw bytes, so
 * that the tests decide how a request is split and when its pieces arrive. RunningServer owns the
 * server and its listening thread for the length of a test. The last test needs no server: it
 * calls request_gathered directly with finished byte strings.
 */
#include "testhost/bounded_server.h"

#include <thread>
#include <vector>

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
        server_.Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content(request.body, "text/plain");
        });
        // Binding happens before the thread starts, so the port is known when the constructor
        // returns.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Waits until the server runs, for at most 5000 sleeps of a millisecond, so a failed start
        // shows up as failing requests instead of a hang.
        for (int wait = 0; wait < 5000 && !server_.is_running(); ++wait) std::this_thread::sleep_for(1ms);
    }
    ~RunningServer() {
        // stop() makes the listening call return; the join must follow before the server it uses
        // is destroyed.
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
    // The seven parts are sent with six pauses of 150 ms, about 900 ms in all against a deadline
    // of 300 ms. A single pause is shorter than the deadline, so a limit that restarted with every
    // piece would let the request through.
    RunningServer server(ServerLimits{.workers = 2, .request_deadline = 300ms});
    const std::vector<std::string> parts = {"GET / HTTP/1.1\r\n",
                                            "Host: 127.0.0.1\r\n",
                                            "Accept: */*\r\n",
                                            "X-One: 1\r\n",
                                            "X-Two: 2\r\n",
                                            "X-Three: 3\r\n",
                                            "\r\n"};
    std::string whole;
    for (const auto& part : parts) whole += part;

    // The same bytes sent in one piece are answered, which shows that the request itself is valid.
    EXPECT_EQ(testing::status_line(testing::exchange_raw(server.port(), {.parts = {whole}})), "HTTP/1.1 200 OK");
    auto trickled = testing::exchange_raw(server.port(), {.parts = parts, .pause_between = 150ms});
    // Both a closed connection and an error status pass here.
    EXPECT_NE(testing::status_line(trickled), "HTTP/1.1 200 OK");
}

TEST(BoundedServer, IdleConnectionsCostNoWorker) {
    // With one worker per connection, each idle one would hold its worker for an hour.
    RunningServer server(ServerLimits{.workers = 2, .request_deadline = 3600s});
    std::vector<testing::HeldConnection> idle;
    for (int i = 0; i < 16; ++i) {
        idle.emplace_back(server.port());
        ASSERT_TRUE(idle.back().connected());
    }
    const std::string get = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    // Four requests, twice the number of workers, would also show a worker that is not given back
    // after an answer.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(testing::status_line(testing::exchange_raw(server.port(), {.parts = {get}})), "HTTP/1.1 200 OK") << i;
    }
    // One that speaks up late is answered like any other.
    ASSERT_TRUE(idle[5].send(get));
    EXPECT_EQ(testing::status_line(idle[5].answer()), "HTTP/1.1 200 OK");
}

TEST(BoundedServer, ABodyThatArrivesInPiecesIsGatheredWhole) {
    RunningServer server(ServerLimits{.workers = 1});
    const std::string body(100'000, 'b');
    const std::string head = "POST /echo HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\ncontent-length: " +
                             std::to_string(body.size()) + "\r\n\r\n";
    // The first cut, after 20 bytes, falls between the \r and \n that end the request line. The
    // second part carries the rest of the head and 10 body bytes, the third the other 99,990. The
    // sending side stays open, so the end must be found from the announced length.
    std::string answer = testing::exchange_raw(
        server.port(), {.parts = {head.substr(0, 20), head.substr(20) + body.substr(0, 10), body.substr(10)},
                        .pause_between = 20ms,
                        .end_sending = false});
    EXPECT_EQ(testing::status_line(answer), "HTTP/1.1 200 OK");
    EXPECT_TRUE(answer.ends_with("\r\n\r\n" + body));
}

TEST(BoundedServer, ARequestIsGatheredUpToItsAnnouncedBody) {
    const std::string head = "POST / HTTP/1.1\r\nHost: x\r\n";
    struct Case {
        std::string bytes;
        bool gathered;
    };
    // False means that more bytes must be awaited. The fifth case shows that the header's name
    // matches in any case and that spaces around the number do not count: 2 of 3 bytes are there.
    const std::vector<Case> cases = {
        {"GET / HTTP/1.1\r\nHost: x\r\n", false},
        {"GET / HTTP/1.1\r\nHost: x\r\n\r\n", true},
        {head + "Content-Length: 3\r\n\r\nab", false},
        {head + "Content-Length: 3\r\n\r\nabc", true},
        {head + "CONTENT-LENGTH:3 \r\n\r\nab", false},
        {head + "Content-Length: 0\r\n\r\n", true},
        // Left to the HTTP server to read or refuse.
        {head + "Content-Length: 11\r\n\r\n", true},
        {head + "Content-Length: x\r\n\r\n", true},
        {head + "Content-Length: -1\r\n\r\n", true},
        {head + "Content-Length: 3\r\nContent-Length: 3\r\n\r\n", true},
        {head + "Transfer-Encoding: chunked\r\n\r\n", true},
        {head + "Content-Length: 3\r\nExpect: 100-continue\r\n\r\n", true},
        {"GET / HTTP/1.1\r\nX: " + std::string(70'000, 'a'), true},
    };
    // The second argument bounds the body to wait for: an announced length of 3 is awaited, one of
    // 11 is not. The message is cut to 80 characters because one case is over 70,000 long.
    for (const auto& c : cases) EXPECT_EQ(request_gathered(c.bytes, 10), c.gathered) << c.bytes.substr(0, 80);
}

}  // namespace
}  // namespace tallowbox::testhost
