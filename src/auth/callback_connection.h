#pragma once
// One connection of the sign-in callback server, read without ever blocking: the request head
// is gathered from whatever has arrived each time the socket is readable, until the blank line,
// the peer's end, or a little over 64 KiB. Each connection has its own deadline.

#include <chrono>
#include <string>

#include "auth/loopback_listener.h"

namespace tallowbox::auth {

struct CallbackConnection {
    SocketHandle socket;  // non-blocking
    std::chrono::steady_clock::time_point opened;
    std::chrono::steady_clock::time_point deadline;
    std::string gathered;  // empty while the peer has sent nothing: an idle connection
};

enum class HeadProgress {
    kMore,        // nothing decided yet: wait for more bytes
    kComplete,    // `gathered` is the request head, valid UTF-8
    kUnreadable,  // a failed read, or a head that is not UTF-8
};

// Reads everything that has arrived.
HeadProgress read_available(CallbackConnection& connection);

// Whether the peer has sent anything, read yet or still waiting in the socket.
bool started_sending(const CallbackConnection& connection);

// Sends a whole answer if the socket takes it at once (answers are small), then ends the sending
// side; a peer that does not take it loses it. Never raises SIGPIPE.
void answer_and_close(CallbackConnection connection, std::string_view answer);

}  // namespace tallowbox::auth
