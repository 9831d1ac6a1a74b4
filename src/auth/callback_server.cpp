#include "auth/callback_server.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <deque>
#include <optional>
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

// Whether the listener goes on after a step, or why it ends.
enum class Served { kGoOn, kSignedIn, kListenerFailed };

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
    // Answered while the hand-over still holds the result slot, from the very decision it took.
    auto answer = [&connection](SessionHandover outcome) {
        // A poisoned slot loses the session; the browser is still told it worked, and the page's
        // polling simply never sees a result. Nobody waits for a closed attempt's session any more.
        answer_and_close(std::move(connection), outcome == SessionHandover::kClosed
                                                    ? refusal_answer(CallbackRefusal::kEnded)
                                                    : std::string(signed_in_answer()));
    };
    return hand_over_session(login, std::move(callback->session), answer) == SessionHandover::kClosed
               ? Served::kGoOn
               : Served::kSignedIn;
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

// The connection that makes room for a new one in a full table (see `idle_grace`).
std::size_t connection_to_drop(const std::deque<CallbackConnection>& connections, steady_clock::time_point now,
                               std::chrono::milliseconds idle_grace) {
    auto idle = [](const CallbackConnection& connection) { return !started_sending(connection); };
    auto stale = std::find_if(connections.begin(), connections.end(), [&](const CallbackConnection& connection) {
        return connection.opened + idle_grace <= now && idle(connection);
    });
    if (stale != connections.end()) return static_cast<std::size_t>(stale - connections.begin());
    auto newest_idle = std::find_if(connections.rbegin(), connections.rend(), idle);
    if (newest_idle != connections.rend()) return static_cast<std::size_t>(connections.rend() - newest_idle) - 1;
    return 0;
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
            return Served::kListenerFailed;
        }
        const auto now = steady_clock::now();
        if (connections.size() >= limit) {
            const auto dropped = connections.begin() +
                                 static_cast<std::ptrdiff_t>(connection_to_drop(connections, now, timings.idle_grace));
            answer_and_close(std::move(*dropped), refusal_answer(CallbackRefusal::kBadRequest));
            connections.erase(dropped);
        }
        connections.push_back({std::move(socket), now, now + timings.connection_deadline, {}});
        if (Served served = serve_readable(connections, connections.size() - 1, login); served != Served::kGoOn) {
            return served;
        }
    }
    return Served::kGoOn;
}

}  // namespace

void run_auth_callback_server(LoopbackListener listener, std::shared_ptr<PendingDesktopAuthLogin> login,
                              CallbackServerTimings timings) {
    // In order of acceptance, which is also the order of their deadlines.
    std::deque<CallbackConnection> connections;
    std::vector<pollfd> watched;
    // Set once the attempt is seen cancelled or expired: until then late callbacks still hear 410.
    std::optional<steady_clock::time_point> closes_at;
    while (!login->stop_listening) {
        if (!closes_at && !desktop_auth_login_open(*login)) closes_at = steady_clock::now() + timings.ended_linger;
        if (closes_at && steady_clock::now() >= *closes_at) break;
        watched.assign(1, pollfd{listener.socket.get(), POLLIN, 0});
        for (const auto& connection : connections) watched.push_back({connection.socket.get(), POLLIN, 0});
        auto wait = timings.accept_poll;
        if (!connections.empty()) wait = std::min(wait, time_left(connections.front().deadline));
        if (closes_at) wait = std::min(wait, time_left(*closes_at));
        if (::poll(watched.data(), watched.size(), static_cast<int>(wait.count())) < 0 && errno != EINTR) break;

        Served served = Served::kGoOn;
        // Walked from the back so that erasing a served connection keeps the earlier indexes.
        for (std::size_t i = connections.size(); i-- > 0 && served == Served::kGoOn;) {
            if (watched[i + 1].revents != 0) served = serve_readable(connections, i, *login);
        }
        if (served == Served::kGoOn) {
            drop_overdue(connections);
            if (watched[0].revents & (POLLERR | POLLNVAL)) break;
            if (watched[0].revents & POLLIN)
                served = accept_waiting(listener.socket.get(), connections, *login, timings);
        }
        // The one callback is answered; the port closes with whatever else is still open.
        if (served == Served::kSignedIn) return;
        if (served == Served::kListenerFailed) break;
    }
    // Whoever is still connected hears that the sign-in is over rather than a bare close.
    for (auto& connection : connections)
        answer_and_close(std::move(connection), refusal_answer(CallbackRefusal::kEnded));
}

}  // namespace tallowbox::auth
