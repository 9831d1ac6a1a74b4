#pragma once
// The sign-in callback's TCP listener: IPv4 loopback only (127.0.0.1), a port the system picks,
// non-blocking, closed with its owner.

#include <cstdint>

#include "core/result.h"

namespace tallowbox::auth {

// A socket descriptor closed when its owner goes.
class SocketHandle {
public:
    SocketHandle() = default;
    explicit SocketHandle(int fd) : fd_(fd) {}
    SocketHandle(SocketHandle&& other) noexcept : fd_(other.release()) {}
    SocketHandle& operator=(SocketHandle&& other) noexcept;
    SocketHandle(const SocketHandle&) = delete;
    SocketHandle& operator=(const SocketHandle&) = delete;
    ~SocketHandle();
    int get() const { return fd_; }
    int release();

private:
    int fd_ = -1;
};

struct LoopbackListener {
    SocketHandle socket;
    std::uint16_t port = 0;
};

enum class ListenerFailure {
    kBind,       // no socket, or it could not be bound to 127.0.0.1:0 and listen
    kConfigure,  // non-blocking mode could not be set
    kReadPort,   // the bound address could not be read back
};

Result<LoopbackListener, ListenerFailure> open_loopback_listener();

}  // namespace tallowbox::auth
