/*
 * Drives the sign-in commands as the page does, through the command harness, and plays the browser
 * with raw requests to the port that each start returns. A start puts an attempt in the storage's
 * slot and opens its listener, a callback leaves a session in that attempt, and a take saves the
 * session to disk and empties the slot. A cancel or a second start closes the attempt, but its
 * listener may go on for a while to tell late browsers. Some tests place attempts in the slot by
 * hand to reach exact ages and poisoned locks.
 */
#include "auth/desktop_login.h"

#include <sys/stat.h>

#include <atomic>
#include <optional>
#include <regex>
#include <thread>

#include <gtest/gtest.h>

#include "auth/callback_answers.h"
#include "auth/pending_login.h"
#include "core/files/fs_error.h"
#include "json/json.h"
#include "platform/services.h"
#include "support/command_harness.h"
#include "support/fake_clock.h"
#include "support/log_capture.h"
#include "support/own_listeners.h"
#include "support/raw_http.h"
#include "support/temp_dir.h"

namespace tallowbox::auth {
namespace {

using namespace std::chrono_literals;
using Kind = ipc::Answer::Kind;
using testing::status_line;

// Each test stops the listeners it started before the fake clock goes away.
class DesktopLogin : public ::testing::Test {
protected:
    testing::FakeClock clock;
    platform::ScopedPlatform scoped{{.clock = &clock}};
    testing::CommandHarness harness;
    std::vector<std::uint16_t> ports;

    // The 789 ms give the ".789" in the stored time that the session tests expect.
    DesktopLogin() { clock.time = std::chrono::sys_days(std::chrono::March / 1 / 2026) + 12h + 34min + 56s + 789ms; }

    DesktopAuthLoginStart start() {
        auto answer = harness.call("start_desktop_auth_login");
        EXPECT_EQ(answer.kind, Kind::kValue) << answer.text;
        auto started = json::read_text<DesktopAuthLoginStart>(answer.text);
        EXPECT_TRUE(started) << answer.text;
        // Remembered so that TearDown can check that every listener started here is gone.
        ports.push_back(started->listen_port);
        return *started;
    }

    std::string callback(std::uint16_t port, std::string_view state, std::string_view rest = "&access_token=tok") {
        std::string request = "GET /callback?state=" + std::string(state) + std::string(rest) + " HTTP/1.1\r\n\r\n";
        return testing::exchange_raw(port, testing::RawRequest{.parts = {request}});
    }

    // Gives the bare text, which may be a session, an error object or "null"; tests tell them
    // apart by comparing the whole text.
    std::string take() { return harness.call("take_desktop_auth_login_result").text; }

    // Returns a share of the attempt, so a test can still look at it after the slot has let go of
    // it. It is null when nothing is pending, and must not be called once the slot is poisoned.
    std::shared_ptr<PendingDesktopAuthLogin> pending() {
        return **harness.storage().auth.desktop_auth_login_slot.lock();
    }

    // Ends every listener as the program's end does: cancelled ones stop listening at once.
    void TearDown() override {
        (void)harness.call("cancel_desktop_auth_login");
        // A cancelled listener would otherwise linger to answer late browsers, and the port checks
        // below would still find it.
        harness.storage().auth.desktop_auth_listeners.stop_all();
        for (auto port : ports) EXPECT_FALSE(testing::listening_here(port)) << port;
    }
};

TEST_F(DesktopLogin, StartAnswersAFreshStateAndTheCallbackUrl) {
    auto first = start();
    // The state is 32 hex digits in the form of a random UUID (version 4) without its hyphens: the
    // fixed 4 marks the version, and one of 8, 9, a or b the variant.
    EXPECT_TRUE(std::regex_match(first.state, std::regex("[0-9a-f]{12}4[0-9a-f]{3}[89ab][0-9a-f]{15}"))) << first.state;
    EXPECT_EQ(first.callback_url, "http://127.0.0.1:" + std::to_string(first.listen_port) + "/callback");
    EXPECT_EQ(pending()->expected_state, first.state);

    // A second start cancels the first: its listener tells a late browser the sign-in ended, and
    // its state means nothing to the new one.
    auto second = start();
    EXPECT_NE(second.state, first.state);
    EXPECT_EQ(callback(first.listen_port, first.state), refusal_answer(CallbackRefusal::kEnded));
    EXPECT_EQ(status_line(callback(second.listen_port, first.state)), "HTTP/1.1 403 Forbidden");
    EXPECT_EQ(status_line(callback(second.listen_port, second.state)), "HTTP/1.1 200 OK");
}

TEST_F(DesktopLogin, NothingStartedAnswersNull) {
    EXPECT_EQ(take(), "null");
    EXPECT_EQ(harness.call("cancel_desktop_auth_login").text, "null");
    EXPECT_EQ(harness.call("cancel_desktop_auth_login").text, "null");
    EXPECT_EQ(take(), "null");
}

TEST_F(DesktopLogin, TakeSavesTheSessionAndAnswersItOnce) {
    testing::LogCapture log;
    auto started = start();
    // Taking before the callback has come answers null and leaves the attempt pending, so the page
    // can ask again and again.
    EXPECT_EQ(take(), "null");
    EXPECT_EQ(take(), "null");
    ASSERT_TRUE(pending());

    EXPECT_EQ(
        status_line(callback(started.listen_port, started.state, "&access_token=tok&refresh_token=ref&username=Al")),
        "HTTP/1.1 200 OK");
    const std::string session =
        R"({"accessToken":"tok","refreshToken":"ref","userId":"","username":"Al","usernameKey":"al","email":"",)"
        R"("avatarUrl":"","storedAt":"2026-03-01T12:34:56.789+00:00"})";
    // The answer and the file hold the same text. Taking the session also empties the slot, so the
    // next take finds nothing.
    EXPECT_EQ(take(), session);
    EXPECT_FALSE(pending());
    EXPECT_EQ(take(), "null");
    const auto& file = harness.storage().auth.auth_session_file;
    EXPECT_EQ(testing::read_file_text(file), session);
    struct stat attributes {};
    ASSERT_EQ(::stat(file.c_str(), &attributes), 0);
    // The file holds tokens, so only its owner may read or write it. The mask removes the file
    // type bits that stat reports in the same field.
    EXPECT_EQ(attributes.st_mode & 0777, 0600u);

    // As substrings, "tok" and "ref" also match "token" and "refresh", so a log line with either
    // word fails here.
    for (const auto& line : log.lines()) {
        for (std::string_view secret : {"tok", "ref", started.state.c_str()}) {
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        }
    }
}

TEST_F(DesktopLogin, AFailedSaveEndsTheAttempt) {
    auto started = start();
    ASSERT_EQ(status_line(callback(started.listen_port, started.state)), "HTTP/1.1 200 OK");
    {
        // The fault hits the rename, the step that puts the finished file in its place, and lasts
        // only for this block. The second take therefore runs without it and shows that the
        // session was given up and not kept for another try.
        ScopedFsFault fault(FsStep::kRename, harness.storage().auth.auth_session_file, std::errc::io_error);
        EXPECT_EQ(take(), R"({"code":"AUTH_SESSION","message":"Cannot commit auth session."})");
    }
    EXPECT_EQ(take(), "null");
    EXPECT_FALSE(std::filesystem::exists(harness.storage().auth.auth_session_file));
}

TEST_F(DesktopLogin, CancelDiscardsAWaitingSession) {
    auto started = start();
    ASSERT_EQ(status_line(callback(started.listen_port, started.state)), "HTTP/1.1 200 OK");
    // Fetched before the cancel, so that the flag can be read whatever the slot holds afterwards.
    auto login = pending();
    EXPECT_EQ(harness.call("cancel_desktop_auth_login").text, "null");
    EXPECT_TRUE(login->cancelled);
    EXPECT_EQ(take(), "null");
    EXPECT_FALSE(std::filesystem::exists(harness.storage().auth.auth_session_file));
}

TEST_F(DesktopLogin, ACallbackAfterCancelOrReplacementHearsSignInEnded) {
    const std::string ended = refusal_answer(CallbackRefusal::kEnded);
    auto cancelled = start();
    EXPECT_EQ(harness.call("cancel_desktop_auth_login").text, "null");
    EXPECT_EQ(callback(cancelled.listen_port, cancelled.state), ended);
    EXPECT_EQ(callback(cancelled.listen_port, cancelled.state), ended);

    auto replaced = start();
    auto current = start();
    EXPECT_EQ(callback(replaced.listen_port, replaced.state), ended);
    // The late callback for the replaced attempt must neither deliver a session nor disturb the
    // current one, which is still waiting for its own.
    EXPECT_EQ(take(), "null");
    EXPECT_EQ(pending()->expected_state, current.state);
    EXPECT_FALSE(std::filesystem::exists(harness.storage().auth.auth_session_file));
}

TEST_F(DesktopLogin, ACallbackRacingTheCancelIsNeverToldItSignedInOnceTheCancelHasAnswered) {
    constexpr int kRaces = 200;
    int signed_in = 0;
    for (int race = 0; race < kRaces; ++race) {
        auto started = start();
        std::atomic<bool> go = false;
        bool answered_before_cancel_returned = false;
        // Declared before the canceller, which captures it by reference, but filled only later.
        // The canceller touches it after seeing go, and go is set after it was filled, so the two
        // threads do not use it at the same time.
        std::optional<testing::HeldConnection> browser;
        // Waiting before the request is sent: a stall of this thread cannot fall between the
        // connection and its request, where the server's deadline for the request would run.
        std::thread canceller([&] {
            while (!go) std::this_thread::yield();
            // A growing head start for the callback sweeps the cancel across its handling.
            for (std::atomic<int> spin = 0; spin.fetch_add(1, std::memory_order_relaxed) < (race % 50) * 400;) {
            }
            (void)cancel_desktop_auth_login(harness.storage().auth);
            // Sampled right after the cancel returned. An answer that is not there yet must not
            // turn out to be the signed-in page, or the browser would have been told of success
            // after the cancel had finished.
            answered_before_cancel_returned = browser->answer_arrived();
        });
        // The whole request is on its way before the race begins: the race is between the callback's
        // handling and the cancel alone.
        browser.emplace(started.listen_port);
        // A failure is kept in a variable and asserted only after the join. Leaving the test here
        // would destroy a running thread, and the canceller would wait for go forever.
        const bool sent = browser->connected() &&
                          browser->send("GET /callback?state=" + started.state + "&access_token=tok HTTP/1.1\r\n\r\n");
        go = true;
        canceller.join();
        ASSERT_TRUE(sent) << race;

        // A callback that came first may be signed in and then dropped by the cancel; one the
        // cancel came before hears that the sign-in ended.
        const std::string answer = browser->answer();
        // Both outcomes are allowed, since either side may win the race. What may not happen is a
        // signed-in page that arrives after the cancel, or a session left for the take below.
        if (answer == signed_in_answer()) {
            ++signed_in;
            EXPECT_TRUE(answered_before_cancel_returned) << race;
        } else {
            EXPECT_EQ(answer, refusal_answer(CallbackRefusal::kEnded)) << race;
        }
        EXPECT_EQ(take(), "null") << race;
    }
    EXPECT_FALSE(std::filesystem::exists(harness.storage().auth.auth_session_file));
    // Recorded and not asserted, because how many callbacks win depends on the scheduling of the
    // machine.
    RecordProperty("signed_in_then_cancelled", signed_in);
}

TEST_F(DesktopLogin, TheStorageStopsItsListenersBeforeItGoes) {
    testing::TempDir dir;
    // A storage of its own, so that it can be destroyed in the middle of the test while the
    // harness keeps the one TearDown uses. The directory is declared first and so outlives it.
    auto storage = make_app_storage(dir.path());
    std::vector<std::uint16_t> started;
    // Each start cancels the attempt before it, so two of the three are already cancelled when the
    // storage goes; their listeners have to be stopped as well.
    for (int i = 0; i < 3; ++i) {
        auto login = start_desktop_auth_login(storage->auth);
        ASSERT_TRUE(login);
        ASSERT_TRUE(testing::listening_here(login->listen_port));
        started.push_back(login->listen_port);
    }
    storage.reset();
    // Joined, not merely told: no listener is left by the time the storage is gone.
    for (auto port : started) EXPECT_FALSE(testing::listening_here(port)) << port;
}

TEST_F(DesktopLogin, AnAttemptWithoutCallbackIsDroppedAfterItsLifetime) {
    auto login = std::make_shared<PendingDesktopAuthLogin>();
    // Put in the slot by hand, without a listener, to give it an exact age. At exactly the
    // lifetime the attempt is kept, and one nanosecond more drops it, the same edge the callback
    // server keeps.
    login->started_at = clock.steady_now() - kDesktopAuthLoginLifetime;
    **harness.storage().auth.desktop_auth_login_slot.lock() = login;
    EXPECT_EQ(take(), "null");
    EXPECT_EQ(pending(), login);

    login->started_at -= 1ns;
    EXPECT_EQ(take(), "null");
    EXPECT_FALSE(pending());
}

TEST_F(DesktopLogin, PoisonedLocksAreReported) {
    auto login = std::make_shared<PendingDesktopAuthLogin>();
    **harness.storage().auth.desktop_auth_login_slot.lock() = login;
    login->result_slot.lock()->poison();
    EXPECT_EQ(take(), R"({"code":"AUTH_LOGIN","message":"Sign-in result is unavailable."})");
    // A poisoned result is reported but does not remove the attempt from the slot.
    EXPECT_EQ(pending(), login);

    harness.storage().auth.desktop_auth_login_slot.lock()->poison();
    const std::string unavailable = R"({"code":"AUTH_LOGIN","message":"Sign-in state is unavailable."})";
    EXPECT_EQ(harness.call("start_desktop_auth_login").text, unavailable);
    EXPECT_EQ(take(), unavailable);
    // Unlike start and take, a cancel answers null even when the slot is poisoned. TearDown relies
    // on this, since it cancels after this test as well.
    EXPECT_EQ(harness.call("cancel_desktop_auth_login").text, "null");
}

}  // namespace
}  // namespace tallowbox::auth
