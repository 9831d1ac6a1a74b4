#pragma once
// The loopback HTTP server behind the callback URL of one sign-in attempt. One thread serves up
// to `max_connections` connections side by side, one request per connection, each within its
// own deadline, so idle local connections cannot hold off the browser's callback. It runs until
// it accepts the callback with the attempt's state, the attempt is cancelled or expires, or
// accepting fails; then it closes the listener and every connection. It logs nothing: request
// lines carry tokens.

#include <chrono>
#include <cstddef>
#include <memory>

#include "auth/loopback_listener.h"
#include "auth/pending_login.h"

namespace tallowbox::auth {

struct CallbackServerTimings {
    // The longest wait before the attempt is looked at again.
    std::chrono::milliseconds accept_poll{120};
    // Everything one connection gets for sending its request head, however it trickles in.
    std::chrono::milliseconds connection_deadline{2000};
    // Connections served at once; a new one past this ends the oldest with 400, so a flood of
    // idle connections cannot keep a late one from being read.
    std::size_t max_connections = 32;
};

// The body of the attempt's listener thread.
void run_auth_callback_server(LoopbackListener listener, std::shared_ptr<PendingDesktopAuthLogin> login,
                              CallbackServerTimings timings = {});

}  // namespace tallowbox::auth
