#pragma once
// Whether this process itself still listens on a port. Once a listener closes, the system may
// hand its port to any other program on the machine at once, so a connection that is answered
// does not show that the listener is still there; this process's own descriptors do.

#include <cstdint>

namespace tallowbox::testing {

// Whether one of this process's sockets listens on the IPv4 port.
bool listening_here(std::uint16_t port);

}  // namespace tallowbox::testing
