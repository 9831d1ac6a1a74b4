/*
 * Talks to a loopback port with plain sockets, either for one exchange or over a connection kept
 * open. Both ways connect through connect_loopback, which gives -1 on failure, and collect the
 * answer with read_until_closed. A failed connection does not throw: it shows as an empty answer
 * or a false result.
 */
#include "support/raw_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <thread>

namespace tallowbox::testing {
namespace {

int connect_loopback(std::uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    // The timeout applies to each recv, not to the whole answer: a server that sends a byte every
    // 9 seconds keeps the reading going.
    timeval timeout{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    return fd;
}

std::string read_until_closed(int fd) {
    std::string answer;
    char buffer[4096];
    while (true) {
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        // Zero is the server's close, a negative result an error or the timeout; either way the
        // bytes read so far are kept.
        if (n <= 0) break;
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    return answer;
}

}  // namespace

HeldConnection::HeldConnection(std::uint16_t port) : fd_(connect_loopback(port)) {}

// The moved-from object is left with -1, so the descriptor is closed by one destructor only.
HeldConnection::HeldConnection(HeldConnection&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

HeldConnection::~HeldConnection() {
    if (fd_ >= 0) ::close(fd_);
}

bool HeldConnection::send(std::string_view bytes) {
    return fd_ >= 0 && ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

bool HeldConnection::answer_arrived() const {
    char byte = 0;
    // MSG_PEEK leaves the byte in place for answer() to read. A connection closed without an
    // answer gives 0, which counts as not arrived.
    return fd_ >= 0 && ::recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

std::string HeldConnection::answer() { return fd_ < 0 ? std::string() : read_until_closed(fd_); }

std::string exchange_raw(std::uint16_t port, const RawRequest& request) {
    int fd = connect_loopback(port);
    if (fd < 0) return "";
    for (std::size_t i = 0; i < request.parts.size(); ++i) {
        if (i > 0) std::this_thread::sleep_for(request.pause_between);
        const std::string& part = request.parts[i];
        // The server may already have answered and closed; the answer is still read below.
        if (::send(fd, part.data(), part.size(), MSG_NOSIGNAL) < 0) break;
    }
    if (request.end_sending) ::shutdown(fd, SHUT_WR);
    std::string answer = read_until_closed(fd);
    ::close(fd);
    return answer;
}

bool connection_refused(std::uint16_t port) {
    int fd = connect_loopback(port);
    if (fd < 0) return true;
    ::close(fd);
    return false;
}

// Without a CR LF, find gives npos and the whole answer comes back.
std::string status_line(const std::string& answer) { return answer.substr(0, answer.find("\r\n")); }

}  // namespace tallowbox::testing
