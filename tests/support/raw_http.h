#pragma once
// A bare TCP client for servers on 127.0.0.1, for tests that must control the exact bytes and
// their timing (split heads, silence, trickling), which an HTTP library smooths over.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tallowbox::testing {

struct RawRequest {
    std::vector<std::string> parts;              // sent in order, each as its own write
    std::chrono::milliseconds pause_between{0};  // before each part after the first
    bool end_sending = true;                     // half-close after the last part
};

// Everything the server answers until it closes the connection; reading gives up after 10 s.
// Empty when the connection is refused.
std::string exchange_raw(std::uint16_t port, const RawRequest& request);

// A connection the test keeps open: silent until the test sends on it (an idle local program, or
// a browser that connected early and sends later); closed with the object.
class HeldConnection {
public:
    explicit HeldConnection(std::uint16_t port);
    HeldConnection(HeldConnection&& other) noexcept;
    HeldConnection(const HeldConnection&) = delete;
    HeldConnection& operator=(const HeldConnection&) = delete;
    ~HeldConnection();
    bool connected() const { return fd_ >= 0; }
    // One write of all the bytes; false when the connection no longer takes them.
    bool send(std::string_view bytes);
    // Whether any of the answer has arrived already, without waiting.
    bool answer_arrived() const;
    // Everything the server answers until it closes the connection (reading gives up after 10 s).
    std::string answer();

private:
    int fd_ = -1;
};

// Whether a connection to the port is refused: nothing listens there now, though another program
// may take a freed port at once (support/own_listeners.h tells whether this process still listens).
bool connection_refused(std::uint16_t port);

// The first line of an answer, without its CR LF.
std::string status_line(const std::string& answer);

}  // namespace tallowbox::testing
