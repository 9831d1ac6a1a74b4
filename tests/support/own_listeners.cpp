/*
 * Looks through the process's own descriptors in /proc/self/fd for a socket listening on the given
 * IPv4 port. Each numeric name is taken as a descriptor, which must be a socket, be in the
 * listening state and be bound to that port.
 */
#include "support/own_listeners.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <charconv>
#include <filesystem>
#include <string>

namespace tallowbox::testing {
namespace {

bool listens_on(int fd, std::uint16_t port) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode)) return false;
    int listening = 0;
    socklen_t size = sizeof listening;
    // SO_ACCEPTCONN is set only after listen, so an accepted connection, which has the same local
    // port as its listener, does not count.
    if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || listening == 0) return false;
    sockaddr_in address{};
    socklen_t length = sizeof address;
    return ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0 && address.sin_family == AF_INET &&
           ntohs(address.sin_port) == port;
}

}  // namespace

bool listening_here(std::uint16_t port) {
    // Throws when the descriptors cannot be listed, which fails the test rather than passing it.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const std::string name = entry.path().filename().string();
        int fd = -1;
        if (std::from_chars(name.data(), name.data() + name.size(), fd).ec != std::errc()) continue;
        if (listens_on(fd, port)) return true;
    }
    return false;
}

}  // namespace tallowbox::testing
