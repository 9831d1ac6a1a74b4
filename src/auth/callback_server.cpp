#include "auth/callback_server.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <deque>
#include <poll.h>
#include <sys/socket.h>
#include <vector>

#include "auth/callback_answers.h"
#include "auth/callback_connection.h"
#include "auth/callback_request.h"
#include "core/time_text.h"
#include "platform/clock.h"

namespace tallowbox::auth {
namespace {

using std::chrono::steady_clock;

// Whether the listener goes on after a step, or ends (a callback was answered, or accepting failed).
enum class Served { kGoOn, kEnd };

// Socket waits run on the real steady clock: they measure the peers, not the attempt's age.
std::chrono::milliseconds time_left(steady_clock::time_point deadline) {
    return std::max(std::chrono::ceil<std::chrono::milliseconds>(deadline - steady_clock::now()),
                    std::chrono::milliseconds(0));
}

Served answer_request(CallbackConnection connection, PendingDesktopAuthLogin& login) {
    const std::string& request = connection.gathered;
    if (request.starts_with("OPTIONS ")) {
        answer_and_close(std::move(connection), preflight_answer());
        return Served::kGoOn;
    }
    auto callback = parse_auth_callback(request);
    if (!callback) {
        answer_and_close(std::move(connection), refusal_answer(CallbackRefusal::kNotFound));
        return Served::kGoOn;
    }
    if (callback->state != login.expected_state) {
        answer_and_close(std::move(connection), refusal_answer(CallbackRefusal::kStateMismatch));
        return Served::kGoOn;
    }
    callback->session.stored_at = rfc3339_offset_utc(platform::clock().now());
    switch (hand_over_session(login, std::move(callback->session))) {
        case SessionHandover::kStored:
        case SessionHandover::kLost:
            // A poisoned slot loses the session; the browser is still told it worked, and the
            // page's polling simply never sees a result.
            answer_and_close(std::move(connection), signed_in_answer());
            break;
        case SessionHandover::kClosed:
            // Nobody waits for this session any more: the browser must not read "Signed in".
            answer_and_close(std::move(connection), refusal_answer(CallbackRefusal::kEnded));
            break;
    }
    return Served::kEnd;
}

// Reads what a connection has sent; answers and drops it once its head is decided.
Served serve_readable(std::deque<CallbackConnection>& connections, std::size_t index, PendingDesktopAuthLogin& login) {
    HeadProgress progress = read_available(connections[index]);
    if (progress == HeadProgress::kMore) return Served::kGoOn;
    CallbackConnection connection = std::move(connections[index]);
    connections.erase(connections.begin() + static_cast<std::ptrdiff_t>(index));
    if (progress == HeadProgress::kUnreadable) {
        answer_and_close(std::move(connection), refusal_answer(CallbackRefusal::kBadRequest));
        return Served::kGoOn;
    }
    return answer_request(std::move(connection), login);
}

void drop_overdue(std::deque<CallbackConnection>& connections) {
    const auto now = steady_clock::now();
    while (!connections.empty() && connections.front().deadline <= now) {
        answer_and_close(std::move(connections.front()), refusal_answer(CallbackRefusal::kBadRequest));
        connections.pop_front();
    }
}

bool is_transient_accept_error(int error) {
    // A peer that gave up before it was accepted, or a signal: the listener itself is fine.
    return error == EINTR || error == ECONNABORTED || error == EPROTO;
}

// Takes the waiting connections (at most one full set per turn, so that a flood still lets the
// attempt be looked at) and reads at once what each has already sent.
Served accept_waiting(int listener, std::deque<CallbackConnection>& connections, PendingDesktopAuthLogin& login,
                      const CallbackServerTimings& timings) {
    const std::size_t limit = std::max<std::size_t>(timings.max_connections, 1);
    for (std::size_t taken = 0; taken < limit; ++taken) {
        SocketHandle socket(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (socket.get() < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) return Served::kGoOn;
            if (is_transient_accept_error(errno)) continue;
            return Served::kEnd;
        }
        if (connections.size() >= limit) {
            answer_and_close(std::move(connections.front()), refusal_answer(CallbackRefusal::kBadRequest));
            connections.pop_front();
        }
        connections.push_back({std::move(socket), steady_clock::now() + timings.connection_deadline, {}});
        if (serve_readable(connections, connections.size() - 1, login) == Served::kEnd) return Served::kEnd;
    }
    return Served::kGoOn;
}

}  // namespace

void run_auth_callback_server(LoopbackListener listener, std::shared_ptr<PendingDesktopAuthLogin> login,
                              CallbackServerTimings timings) {
    // In order of acceptance, which is also the order of their deadlines.
    std::deque<CallbackConnection> connections;
    std::vector<pollfd> watched;
    while (desktop_auth_login_open(*login)) {
        watched.assign(1, pollfd{listener.socket.get(), POLLIN, 0});
        for (const auto& connection : connections) watched.push_back({connection.socket.get(), POLLIN, 0});
        auto wait = timings.accept_poll;
        if (!connections.empty()) wait = std::min(wait, time_left(connections.front().deadline));
        if (::poll(watched.data(), watched.size(), static_cast<int>(wait.count())) < 0 && errno != EINTR) return;
        // The attempt may have been cancelled or have run out while this thread waited.
        if (!desktop_auth_login_open(*login)) return;

        // Walked from the back so that erasing a served connection keeps the earlier indexes.
        for (std::size_t i = connections.size(); i-- > 0;) {
            if (watched[i + 1].revents == 0) continue;
            if (serve_readable(connections, i, *login) == Served::kEnd) return;
        }
        drop_overdue(connections);
        if (watched[0].revents & (POLLERR | POLLNVAL)) return;
        if ((watched[0].revents & POLLIN) &&
            accept_waiting(listener.socket.get(), connections, *login, timings) == Served::kEnd) {
            return;
        }
    }
}

}  // namespace tallowbox::auth
