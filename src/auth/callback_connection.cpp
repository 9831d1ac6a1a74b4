/*
 * Gathers a request from a socket piece by piece and sends the answer back, without waiting in
 * either direction. read_available can be called again for as long as it reports kMore, since the
 * bytes so far stay in the connection. answer_and_close takes the connection over and is its last
 * step.
 */
#include "auth/callback_connection.h"

#include <cerrno>
#include <sys/socket.h>

#include "core/text/utf8.h"

namespace tallowbox::auth {
namespace {

constexpr std::size_t kReadChunk = 1024;
constexpr std::size_t kMaxRequestHead = 65'536;

HeadProgress finished(const std::string& gathered) {
    return is_valid_utf8(gathered) ? HeadProgress::kComplete : HeadProgress::kUnreadable;
}

}  // namespace

HeadProgress read_available(CallbackConnection& connection) {
    std::string& gathered = connection.gathered;
    char buffer[kReadChunk];
    while (true) {
        ssize_t received = ::recv(connection.socket.get(), buffer, sizeof buffer, MSG_DONTWAIT);
        if (received < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return HeadProgress::kMore;
            return HeadProgress::kUnreadable;
        }
        if (received == 0) return finished(gathered);
        // The blank line may straddle two reads.
        std::size_t search_from = gathered.size() < 3 ? 0 : gathered.size() - 3;
        gathered.append(buffer, static_cast<std::size_t>(received));
        if (gathered.find("\r\n\r\n", search_from) != std::string::npos) return finished(gathered);
        // The limit is tested after the append, so the text can reach 65,536 + 1,024 = 66,560
        // bytes; it is then judged as it stands, without a blank line.
        if (gathered.size() > kMaxRequestHead) return finished(gathered);
    }
}

bool started_sending(const CallbackConnection& connection) {
    char byte = 0;
    // MSG_PEEK leaves the byte in place for read_available. A peer that closed without sending
    // gives 0 and counts as not started.
    return !connection.gathered.empty() || ::recv(connection.socket.get(), &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

void answer_and_close(CallbackConnection connection, std::string_view answer) {
    const int fd = connection.socket.get();
    while (!answer.empty()) {
        ssize_t sent = ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && errno == EINTR) continue;
        // A full send buffer ends here too: the rest of the answer is dropped rather than waited
        // for.
        if (sent <= 0) break;
        answer.remove_prefix(static_cast<std::size_t>(sent));
    }
    ::shutdown(fd, SHUT_WR);
}

}  // namespace tallowbox::auth
