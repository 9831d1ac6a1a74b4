/*
 * Opens the callback socket step by step and reads back the port the system chose. SocketHandle
 * owns the descriptor from the first step, so an early return closes it.
 */
#include "auth/loopback_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

namespace tallowbox::auth {

SocketHandle& SocketHandle::operator=(SocketHandle&& other) noexcept {
    if (this != &other) {
        // The old descriptor moves into a temporary, which closes it at the end of this block.
        SocketHandle doomed(std::exchange(fd_, other.release()));
    }
    return *this;
}

SocketHandle::~SocketHandle() {
    if (fd_ >= 0) ::close(fd_);
}

int SocketHandle::release() { return std::exchange(fd_, -1); }

Result<LoopbackListener, ListenerFailure> open_loopback_listener() {
    SocketHandle socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.get() < 0) return fail(ListenerFailure::kBind);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the system for a free one; getsockname below learns which.
    address.sin_port = 0;
    if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(socket.get(), SOMAXCONN) != 0) {
        return fail(ListenerFailure::kBind);
    }
    int flags = ::fcntl(socket.get(), F_GETFL);
    // The flags already set are kept, with O_NONBLOCK added.
    if (flags < 0 || ::fcntl(socket.get(), F_SETFL, flags | O_NONBLOCK) != 0) return fail(ListenerFailure::kConfigure);
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    if (::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&bound), &length) != 0 || bound.sin_family != AF_INET) {
        return fail(ListenerFailure::kReadPort);
    }
    return LoopbackListener{std::move(socket), ntohs(bound.sin_port)};
}

}  // namespace tallowbox::auth
