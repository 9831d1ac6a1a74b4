#pragma once
// The loopback HTTP server behind the callback URL of one sign-in attempt. One thread serves up
// to `max_connections` connections side by side, one request per connection, each within its
// own deadline, so idle local connections cannot hold off the browser's callback. It ends when
// it accepts the callback with the attempt's state, a little while after the attempt is
// cancelled or expires (answering "Sign-in ended" meanwhile), when accepting fails, or at once
// when the program stops it; then it closes the listener and every connection. It logs nothing:
// request lines carry tokens.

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
    // Connections served at once; a new one past this ends another with 400 (see `idle_grace`),
    // so a flood of idle connections cannot keep a late one from being read.
    std::size_t max_connections = 32;
    // How long a connection that has sent nothing yet is safe from making room for newer ones. A
    // full table first drops the oldest connection idle for longer than this, else the newest idle
    // one, and only when every connection has started sending, the oldest: a callback that comes
    // a moment after its connection opened outlives a flood of connections that send nothing.
    std::chrono::milliseconds idle_grace{250};
    // How long an attempt that was cancelled or has expired still answers: a browser that comes
    // back late reads 410 "Sign-in ended" instead of finding nothing there.
    std::chrono::milliseconds ended_linger{60'000};
};

// The body of the attempt's listener thread.
void run_auth_callback_server(LoopbackListener listener, std::shared_ptr<PendingDesktopAuthLogin> login,
                              CallbackServerTimings timings = {});

}  // namespace tallowbox::auth
