/*
 * Runs the real callback server on a loopback port and talks to it with raw sockets, checking what
 * each browser hears and what ends up in the attempt's result slot. The server thread and the test
 * share one attempt: a cancel or the attempt's age closes it from outside, and an accepted
 * callback fills its slot and ends the thread. Time limits are set either very short or an hour
 * long, so that a test depends on the one it is about. The attempt's age is measured on a fake
 * clock.
 */
#include "auth/callback_server.h"

#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "auth/callback_answers.h"
#include "platform/services.h"
#include "support/fake_clock.h"
#include "support/log_capture.h"
#include "support/own_listeners.h"
#include "support/raw_http.h"

namespace tallowbox::auth {
namespace {

using namespace std::chrono_literals;
using testing::exchange_raw;
using testing::RawRequest;
using testing::status_line;

constexpr const char* kState = "0123456789abcdef0123456789abcdef";

AuthSession with_token(std::string token) {
    AuthSession session;
    session.access_token = std::move(token);
    return session;
}

std::string get(std::string_view target) {
    return "GET " + std::string(target) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

// One listener thread over its own attempt, with short waits; joined at the end.
class CallbackServer : public ::testing::Test {
protected:
    // The order of these fields matters: scoped points at the clock, and login reads its time
    // while it is being constructed.
    testing::FakeClock clock;
    platform::ScopedPlatform scoped{{.clock = &clock}};
    std::shared_ptr<PendingDesktopAuthLogin> login = make_login(clock.steady_now());
    std::uint16_t port = 0;
    std::thread thread;

    static std::shared_ptr<PendingDesktopAuthLogin> make_login(std::chrono::steady_clock::time_point started_at) {
        auto login = std::make_shared<PendingDesktopAuthLogin>();
        login->expected_state = kState;
        login->started_at = started_at;
        return login;
    }

    void start(std::chrono::milliseconds connection_deadline = 2000ms) {
        start_with({.accept_poll = 10ms, .connection_deadline = connection_deadline});
    }

    void start_with(CallbackServerTimings timings) {
        // The listener is opened here and not in the thread, so the port is known and connections
        // can queue before the thread runs. The thread gets the listener itself and its own share
        // of the attempt, so a test may put a new one in login once this thread has ended.
        auto listener = open_loopback_listener();
        ASSERT_TRUE(listener);
        port = listener->port;
        thread = std::thread(run_auth_callback_server, std::move(listener).value(), login, timings);
    }

    std::string send(std::string request) { return exchange_raw(port, RawRequest{.parts = {std::move(request)}}); }

    // The first star opens what lock() returns, which is empty for a poisoned slot, and the second
    // reads the guarded value. Tests that poison the slot must therefore not call this.
    std::optional<AuthSession> result() { return **login->result_slot.lock(); }

    // Joins the thread; true when it ended by itself and closed its listener.
    bool ended() {
        // Waits without a limit, so call it only where the server is due to end by itself.
        // Afterwards the thread is no longer joinable: TearDown leaves it alone and start_with may
        // assign a new one.
        thread.join();
        return !testing::listening_here(port);
    }

    // Stops the thread as the program's end does, and joins it; true when it closed its listener.
    bool stopped() {
        // Both flags are set before the connection below, so that the thread it wakes finds them
        // already set.
        login->stop_listening = true;
        login->cancelled = true;
        // A connection wakes a thread that waits long.
        (void)testing::connection_refused(port);
        return ended();
    }

    void TearDown() override {
        // Also covers a test that left early on a failed assertion: destroying a thread that was
        // not joined would end the whole test program.
        if (thread.joinable()) (void)stopped();
    }
};

TEST_F(CallbackServer, RefusalsKeepItListeningUntilTheRightCallback) {
    testing::LogCapture log;
    start();
    // The lowercase "options" is no preflight, and the third and fourth requests fail on method
    // and path although state and token are right. The empty request ends its sending at once and
    // counts as not found, unlike a silent connection that stays open. The last holds a byte that
    // is not valid UTF-8.
    const std::pair<std::string, CallbackRefusal> refused[] = {
        {get("/callback?state=ffff&access_token=t"), CallbackRefusal::kStateMismatch},
        {"options /callback HTTP/1.1\r\n\r\n", CallbackRefusal::kNotFound},
        {"POST /callback?state=" + std::string(kState) + "&access_token=t HTTP/1.1\r\n\r\n",
         CallbackRefusal::kNotFound},
        {get("/callback/?state=" + std::string(kState) + "&access_token=t"), CallbackRefusal::kNotFound},
        {get("/callback?state=" + std::string(kState)), CallbackRefusal::kNotFound},
        {"", CallbackRefusal::kNotFound},
        {"GET /callback?state=\xff HTTP/1.1\r\n\r\n", CallbackRefusal::kBadRequest},
    };
    for (const auto& [request, refusal] : refused) EXPECT_EQ(send(request), refusal_answer(refusal)) << request;
    EXPECT_EQ(send("OPTIONS /callback HTTP/1.1\r\nOrigin: https://example.com\r\n\r\n"), preflight_answer());
    EXPECT_FALSE(result());

    // Set just before the accepted callback, because the session is stamped when it is stored. The
    // expected text keeps all nine digits of the fraction, trailing zeros included.
    clock.time = std::chrono::sys_days(std::chrono::March / 1 / 2026) + 12h + 34min + 56s + 789012300ns;
    // The last state wins over the wrong one before it, as in the query parser.
    EXPECT_EQ(send(get("/auth/callback?state=wrong&state=" + std::string(kState) + "&access_token=tok&username=Al")),
              signed_in_answer());
    EXPECT_TRUE(ended());
    AuthSession expected{"tok", "", "", "Al", "al", "", "", "2026-03-01T12:34:56.789012300+00:00"};
    EXPECT_EQ(result(), expected);
    // Searching for "tok" also rules out the word "token", so a log line naming the parameter
    // would fail here too.
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.find("tok"), std::string::npos) << line;
        EXPECT_EQ(line.find(kState), std::string::npos) << line;
    }
}

TEST_F(CallbackServer, TheAnswersAreExact) {
    EXPECT_EQ(preflight_answer().size(), 78u);
    EXPECT_EQ(refusal_answer(CallbackRefusal::kStateMismatch),
              "HTTP/1.1 403 Forbidden\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 14\r\n"
              "Connection: close\r\n\r\nState mismatch");
    EXPECT_EQ(refusal_answer(CallbackRefusal::kEnded),
              "HTTP/1.1 410 Gone\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 13\r\n"
              "Connection: close\r\n\r\nSign-in ended");
    std::string page(signed_in_answer());
    EXPECT_EQ(status_line(page), "HTTP/1.1 200 OK");
    EXPECT_NE(page.find("Content-Length: 284\r\n"), std::string::npos);
    // The 4 is the length of the blank line's own "\r\n\r\n", which leaves just the body to
    // compare with the announced length.
    EXPECT_EQ(page.size() - page.find("\r\n\r\n") - 4, 284u);
}

TEST_F(CallbackServer, AHeadInSeveralPacketsIsGatheredUntilTheBlankLine) {
    start();
    // The cuts fall inside a parameter name and inside the blank line itself. The sending side
    // stays open, so the head is complete only when the last "\n" arrives, not because the stream
    // ended.
    std::string answer = exchange_raw(port, RawRequest{.parts = {"GET /callback?state=" + std::string(kState) + "&acc",
                                                                 "ess_token=t HTTP/1.1\r\n\r", "\n"},
                                                       .pause_between = 20ms,
                                                       .end_sending = false});
    EXPECT_EQ(status_line(answer), "HTTP/1.1 200 OK");
    EXPECT_TRUE(ended());
    EXPECT_EQ(result()->access_token, "t");
}

TEST_F(CallbackServer, AHeadPastTheLimitIsTakenAsItIs) {
    start();
    std::string head = "GET /callback?state=" + std::string(kState) + "&access_token=t HTTP/1.1\r\nX: ";
    // Padded to 70,000 bytes with neither a blank line nor an end of sending, so only the size
    // limit can complete this head.
    head += std::string(70'000 - head.size(), 'a');
    // The answer is not compared: a socket closed with unread bytes may reset the connection and
    // take the answer with it. The stored session shows that the request was accepted.
    exchange_raw(port, RawRequest{.parts = {head}, .end_sending = false});
    EXPECT_TRUE(ended());
    EXPECT_EQ(result()->access_token, "t");
}

TEST_F(CallbackServer, ASilentConnectionGetsBadRequestAndTheListenerGoesOn) {
    start(50ms);
    // Sending is left open, so the server sees silence and not an empty request; the deadline is
    // what brings the answer.
    EXPECT_EQ(exchange_raw(port, RawRequest{.parts = {}, .end_sending = false}),
              refusal_answer(CallbackRefusal::kBadRequest));
    EXPECT_EQ(status_line(send(get("/callback?state=" + std::string(kState) + "&access_token=t"))), "HTTP/1.1 200 OK");
}

TEST_F(CallbackServer, OneDeadlineCoversTheWholeHeadHoweverItTrickles) {
    start(100ms);
    std::string callback = get("/callback?state=" + std::string(kState) + "&access_token=t");
    RawRequest trickle{.parts = {}, .pause_between = 20ms, .end_sending = false};
    // At 20 ms a byte, about five bytes arrive within the 100 ms. Each gap is well below the
    // deadline, so a limit that started again with every byte would let the whole callback
    // through.
    for (char c : callback) trickle.parts.emplace_back(1, c);  // about a second in all
    EXPECT_EQ(exchange_raw(port, trickle), refusal_answer(CallbackRefusal::kBadRequest));
    EXPECT_FALSE(result());
}

TEST_F(CallbackServer, AfterACancelCallbacksHearSignInEndedUntilTheListenerIsStopped) {
    // With the deadline and the linger at an hour, neither can end anything during the test; what
    // changes the answers is the cancel.
    start_with({.accept_poll = 10ms, .connection_deadline = 3600s, .ended_linger = 3600s});
    // Accepted before the cancel: the browser connected early and sends late.
    testing::HeldConnection early(port);
    ASSERT_TRUE(early.connected());
    // Connections are accepted in the order they came, so an answer to this one shows that the
    // earlier one has been taken too.
    EXPECT_EQ(send(""), refusal_answer(CallbackRefusal::kNotFound));
    cancel_desktop_auth_login_attempt(*login);

    const std::string callback = get("/callback?state=" + std::string(kState) + "&access_token=t");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(send(callback), refusal_answer(CallbackRefusal::kEnded)) << i;
    // The state is still checked after the cancel, so only a browser that knows the right one
    // learns that the sign-in ended.
    EXPECT_EQ(send(get("/callback?state=ffff&access_token=t")), refusal_answer(CallbackRefusal::kStateMismatch));
    ASSERT_TRUE(early.send(callback));
    EXPECT_EQ(early.answer(), refusal_answer(CallbackRefusal::kEnded));
    EXPECT_FALSE(result());
    EXPECT_TRUE(stopped());
}

TEST_F(CallbackServer, ACallbackLandingInTheSameWaitAsTheCancelHearsSignInEnded) {
    // The thread waits in one long poll, so the cancel and the callback both land inside it.
    start_with({.accept_poll = 3600s, .connection_deadline = 2000ms, .ended_linger = 3600s});
    // An answer here shows that the thread is up and serving before the cancel comes.
    EXPECT_EQ(send(""), refusal_answer(CallbackRefusal::kNotFound));
    cancel_desktop_auth_login_attempt(*login);
    EXPECT_EQ(send(get("/callback?state=" + std::string(kState) + "&access_token=t")),
              refusal_answer(CallbackRefusal::kEnded));
    EXPECT_FALSE(result());
}

TEST_F(CallbackServer, AnEndedAttemptClosesAfterAWhileTellingWhoIsStillConnected) {
    start_with({.accept_poll = 10ms, .connection_deadline = 3600s, .ended_linger = 50ms});
    testing::HeldConnection idle(port);
    ASSERT_TRUE(idle.connected());
    EXPECT_EQ(send(""), refusal_answer(CallbackRefusal::kNotFound));
    cancel_desktop_auth_login_attempt(*login);
    // No stop flag is set: the 50 ms linger alone closes the listener, although the idle
    // connection has an hour left. That connection is told the sign-in ended before it is closed.
    EXPECT_TRUE(ended());
    EXPECT_EQ(idle.answer(), refusal_answer(CallbackRefusal::kEnded));
}

// Hands a session over and checks that the browser's answer comes from the same decision.
SessionHandover hand_over(PendingDesktopAuthLogin& login, AuthSession session) {
    // Each decision is recorded, so the comparison with a list of one also proves that the answer
    // was given exactly once.
    std::vector<SessionHandover> answered;
    SessionHandover outcome = hand_over_session(login, std::move(session), [&](SessionHandover decided) {
        answered.push_back(decided);
        // Still inside the decision: a cancel cannot come in between.
        EXPECT_FALSE(login.result_slot.try_lock());
    });
    EXPECT_EQ(answered, std::vector<SessionHandover>{outcome});
    return outcome;
}

TEST_F(CallbackServer, TheSessionIsHandedOverOnlyWhileTheAttemptIsOpen) {
    AuthSession session = with_token("t");
    EXPECT_EQ(hand_over(*login, session), SessionHandover::kStored);
    EXPECT_EQ(result(), session);

    // One nanosecond past the lifetime closes the attempt. The start is set back afterwards, so
    // the next refusal can come only from the cancel, and in both cases the session stored first
    // stays in place.
    login->started_at -= kDesktopAuthLoginLifetime + 1ns;
    EXPECT_EQ(hand_over(*login, with_token("late")), SessionHandover::kClosed);
    login->started_at = clock.steady_now();
    cancel_desktop_auth_login_attempt(*login);
    EXPECT_EQ(hand_over(*login, with_token("late")), SessionHandover::kClosed);
    EXPECT_EQ(result(), session);

    auto poisoned = make_login(clock.steady_now());
    poisoned->result_slot.lock()->poison();
    EXPECT_EQ(hand_over_session(*poisoned, session, [](SessionHandover) {}), SessionHandover::kLost);
    // Cancelling still has to mark the attempt when its slot is poisoned, or the listener would
    // not learn of it.
    cancel_desktop_auth_login_attempt(*poisoned);
    EXPECT_TRUE(poisoned->cancelled);
}

TEST_F(CallbackServer, IdleConnectionsDoNotHoldOffTheCallback) {
    // Silent peers would each hold a one-at-a-time server for an hour.
    start_with({.accept_poll = 10ms, .connection_deadline = 3600s, .max_connections = 4, .idle_grace = 0ms});
    std::vector<testing::HeldConnection> idle;
    for (int i = 0; i < 10; ++i) {
        idle.emplace_back(port);
        ASSERT_TRUE(idle.back().connected());
    }
    EXPECT_EQ(send(get("/callback?state=" + std::string(kState) + "&access_token=t")), signed_in_answer());
    EXPECT_TRUE(ended());
    EXPECT_EQ(result()->access_token, "t");
    // The oldest made room for later ones; the rest were closed with the listener.
    for (int i = 0; i < 10; ++i) {
        // Ten idle connections and the callback make eleven for four places, so seven had to go: 0
        // to 6, each with an answer. The last three were still open at the sign-in and were closed
        // without one.
        EXPECT_EQ(idle[i].answer(), i < 7 ? refusal_answer(CallbackRefusal::kBadRequest) : "") << i;
    }
}

TEST_F(CallbackServer, ACallbackThatSendsLateOutlivesAFloodOfIdleConnections) {
    const std::string request = get("/callback?state=" + std::string(kState) + "&access_token=t");
    struct Case {
        const char* name;
        std::chrono::milliseconds idle_grace;
        std::size_t sent_first;    // bytes of the callback sent before the flood
        std::size_t last_dropped;  // the last of the flood that makes room for a newer one
    };
    constexpr std::size_t kFlood = 100;
    // The callback holds one of the four places, which leaves three for the flood. In the first
    // case 0 and 1 stay and each newcomer replaces the newest idle one, so 99 pushes out 98. In
    // the second the oldest goes, so 97 to 99 remain and 96 was the last to leave.
    const Case cases[] = {
        // Still within its grace, the silent callback is kept and the newest idle ones make room.
        {"silent, within its grace", 3600s, 0, kFlood - 2},
        // Past the grace the oldest idle ones make room, but never one that has started sending.
        {"started sending, no grace", 0ms, 20, kFlood - 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round needs a fresh attempt, because the one before already holds a session. It is
        // set before start_with, which hands it to the thread.
        login = make_login(clock.steady_now());
        start_with(
            {.accept_poll = 10ms, .connection_deadline = 3600s, .max_connections = 4, .idle_grace = c.idle_grace});
        testing::HeldConnection callback(port);
        ASSERT_TRUE(callback.connected());
        ASSERT_TRUE(callback.send(request.substr(0, c.sent_first)));
        std::vector<testing::HeldConnection> flood;
        for (std::size_t i = 0; i < kFlood; ++i) {
            flood.emplace_back(port);
            ASSERT_TRUE(flood.back().connected());
        }
        // Every connection of the flood has been taken once the last to make room is answered.
        EXPECT_EQ(flood[c.last_dropped].answer(), refusal_answer(CallbackRefusal::kBadRequest));
        ASSERT_TRUE(callback.send(request.substr(c.sent_first)));
        EXPECT_EQ(callback.answer(), signed_in_answer());
        EXPECT_TRUE(ended());
        EXPECT_EQ(result()->access_token, "t");
    }
}

TEST_F(CallbackServer, ConnectionsAreServedSideBySideEachWithinItsOwnDeadline) {
    start_with({.accept_poll = 10ms, .connection_deadline = 3600s});
    testing::HeldConnection idle(port);
    ASSERT_TRUE(idle.connected());
    EXPECT_EQ(send(""), refusal_answer(CallbackRefusal::kNotFound));
    EXPECT_EQ(send(get("/callback?state=ffff&access_token=t")), refusal_answer(CallbackRefusal::kStateMismatch));
    EXPECT_EQ(status_line(send(get("/callback?state=" + std::string(kState) + "&access_token=t"))), "HTTP/1.1 200 OK");
    EXPECT_TRUE(ended());
    // After a sign-in, connections still open are closed without an answer, unlike after a cancel.
    EXPECT_EQ(idle.answer(), "");
}

TEST_F(CallbackServer, AnAttemptListensForExactlyItsLifetime) {
    const std::string callback = get("/callback?state=" + std::string(kState) + "&access_token=t");
    // An age of exactly the lifetime still counts as open; the attempts below are one nanosecond
    // older. This edge can be tested only because the fake clock stands still.
    login->started_at = clock.steady_now() - kDesktopAuthLoginLifetime;
    start();
    EXPECT_EQ(send(callback), signed_in_answer());
    ASSERT_TRUE(ended());

    login = make_login(clock.steady_now() - kDesktopAuthLoginLifetime - 1ns);
    start_with({.accept_poll = 10ms, .ended_linger = 3600s});
    EXPECT_EQ(send(callback), refusal_answer(CallbackRefusal::kEnded));
    ASSERT_TRUE(stopped());

    login = make_login(clock.steady_now() - kDesktopAuthLoginLifetime - 1ns);
    // Without a linger the expired attempt closes its listener at once, so the late callback finds
    // nobody there and reads an empty answer.
    start_with({.accept_poll = 10ms, .ended_linger = 0ms});
    EXPECT_TRUE(ended());
    EXPECT_EQ(send(callback), "");
    EXPECT_FALSE(result());
}

TEST_F(CallbackServer, APoisonedResultSlotLosesTheSessionButTheBrowserIsAnswered) {
    login->result_slot.lock()->poison();
    start();
    EXPECT_EQ(send(get("/callback?state=" + std::string(kState) + "&access_token=t")), signed_in_answer());
    EXPECT_TRUE(ended());
    // The slot is tested for being unavailable instead of read through result(), which would open
    // an empty lock.
    EXPECT_FALSE(login->result_slot.lock());
}

}  // namespace
}  // namespace tallowbox::auth
