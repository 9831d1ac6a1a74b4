#pragma once
// The loopback HTTP server behind the callback URL of one sign-in attempt: it serves one
// connection at a time, one request per connection, until it accepts the callback with the
// attempt's state, the attempt is cancelled or expires, or accepting fails; then it closes the
// listener. It logs nothing: request lines carry tokens.

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "auth/loopback_listener.h"
#include "auth/pending_login.h"

namespace tallowbox::auth {

struct CallbackServerTimings {
    // The longest wait for a connection before the attempt is looked at again.
    std::chrono::milliseconds accept_poll{120};
    // Everything one connection gets for sending its request head, however it trickles in, so
    // that no peer can hold the only listener thread for long.
    std::chrono::milliseconds connection_deadline{2000};
};

// The body of the attempt's listener thread.
void run_auth_callback_server(LoopbackListener listener, std::shared_ptr<PendingDesktopAuthLogin> login,
                              CallbackServerTimings timings = {});

// Gathers one request head from a connection: up to the blank line, the peer's end, or a little
// over 64 KiB. Nothing when the deadline passes first, a read fails, or the bytes are not UTF-8.
std::optional<std::string> read_callback_request(int connection, std::chrono::steady_clock::time_point deadline);

}  // namespace tallowbox::auth
