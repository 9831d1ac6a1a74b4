#include "auth/callback_server.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/socket.h>

#include "auth/callback_answers.h"
#include "auth/callback_request.h"
#include "core/text/utf8.h"
#include "core/time_text.h"
#include "platform/clock.h"

namespace tallowbox::auth {
namespace {

using std::chrono::steady_clock;

constexpr std::size_t kReadChunk = 1024;
constexpr std::size_t kMaxRequestHead = 65'536;

enum class Readiness { kReady, kTimedOut, kFailed };

Readiness wait_readable(int fd, std::chrono::milliseconds timeout) {
    pollfd watched{fd, POLLIN, 0};
    while (true) {
        int ready = ::poll(&watched, 1, static_cast<int>(std::max<std::int64_t>(timeout.count(), 0)));
        if (ready > 0) return Readiness::kReady;
        if (ready == 0) return Readiness::kTimedOut;
        if (errno != EINTR) return Readiness::kFailed;
    }
}

// Socket waits run on the real steady clock: they measure the peer, not the attempt's age.
std::chrono::milliseconds time_left(steady_clock::time_point deadline) {
    return std::chrono::ceil<std::chrono::milliseconds>(deadline - steady_clock::now());
}

// Never blocks and never raises SIGPIPE; a peer that does not take the answer loses it.
void send_answer(int fd, std::string_view answer) {
    while (!answer.empty()) {
        ssize_t sent = ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return;
        answer.remove_prefix(static_cast<std::size_t>(sent));
    }
}

void answer_and_close(SocketHandle connection, std::string_view answer) {
    send_answer(connection.get(), answer);
    ::shutdown(connection.get(), SHUT_WR);
}

enum class Served { kGoOn, kAccepted };

Served serve_connection(SocketHandle connection, PendingDesktopAuthLogin& login, const CallbackServerTimings& timings) {
    auto request = read_callback_request(connection.get(), steady_clock::now() + timings.connection_deadline);
    if (!request) {
        answer_and_close(std::move(connection), refusal_answer(CallbackRefusal::kBadRequest));
        return Served::kGoOn;
    }
    if (request->starts_with("OPTIONS ")) {
        answer_and_close(std::move(connection), preflight_answer());
        return Served::kGoOn;
    }
    auto callback = parse_auth_callback(*request);
    if (!callback) {
        answer_and_close(std::move(connection), refusal_answer(CallbackRefusal::kNotFound));
        return Served::kGoOn;
    }
    if (callback->state != login.expected_state) {
        answer_and_close(std::move(connection), refusal_answer(CallbackRefusal::kStateMismatch));
        return Served::kGoOn;
    }
    callback->session.stored_at = rfc3339_offset_utc(platform::clock().now());
    // A poisoned slot loses the session; the browser is still told it worked, and the page's
    // polling simply never sees a result.
    if (auto slot = login.result_slot.lock()) **slot = std::move(callback->session);
    answer_and_close(std::move(connection), signed_in_answer());
    return Served::kAccepted;
}

bool is_transient_accept_error(int error) {
    // A peer that gave up before it was accepted, or a signal: the listener itself is fine.
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR || error == ECONNABORTED || error == EPROTO;
}

}  // namespace

std::optional<std::string> read_callback_request(int connection, steady_clock::time_point deadline) {
    std::string gathered;
    char buffer[kReadChunk];
    while (true) {
        if (wait_readable(connection, time_left(deadline)) != Readiness::kReady) return std::nullopt;
        ssize_t received = ::recv(connection, buffer, sizeof buffer, 0);
        if (received < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            return std::nullopt;
        }
        if (received == 0) break;
        // The blank line may straddle two reads.
        std::size_t search_from = gathered.size() < 3 ? 0 : gathered.size() - 3;
        gathered.append(buffer, static_cast<std::size_t>(received));
        if (gathered.find("\r\n\r\n", search_from) != std::string::npos) break;
        if (gathered.size() > kMaxRequestHead) break;
    }
    if (!is_valid_utf8(gathered)) return std::nullopt;
    return gathered;
}

void run_auth_callback_server(LoopbackListener listener, std::shared_ptr<PendingDesktopAuthLogin> login,
                              CallbackServerTimings timings) {
    while (!login->cancelled.load() && !desktop_auth_login_expired(*login)) {
        Readiness waiting = wait_readable(listener.socket.get(), timings.accept_poll);
        if (waiting == Readiness::kFailed) return;
        if (waiting == Readiness::kTimedOut) continue;
        SocketHandle connection(::accept4(listener.socket.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (connection.get() < 0) {
            if (is_transient_accept_error(errno)) continue;
            return;
        }
        if (serve_connection(std::move(connection), *login, timings) == Served::kAccepted) return;
    }
}

}  // namespace tallowbox::auth
