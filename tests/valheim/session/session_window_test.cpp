/*
 * Checks the opening, reuse and dismissal of the live session window. Fake windows record each
 * request as a line of text, and a fake clock counts the time spent waiting, so the tests compare
 * exact request sequences without real delays. Opening creates or reuses the window, brings the
 * session page into it if needed and then focuses it; dismissing asks it to close and destroys it
 * only in one case. The last test goes through the commands, with and without a window host.
 */
#include <gtest/gtest.h>

#include "platform/services.h"
#include "platform/window_host.h"
#include "support/command_harness.h"
#include "support/fake_clock.h"
#include "support/fake_windows.h"
#include "support/log_capture.h"
#include "valheim/session/session_window.h"

namespace tallowbox::valheim {
namespace {

using namespace std::chrono_literals;
using Kind = ipc::Answer::Kind;

constexpr const char* kPage = "tallowbox://localhost/session.html";
// Reloads only when the root element is missing or has no children, so a page that has already
// drawn itself keeps its state.
constexpr const char* kReload =
    "script:valheim-session:var root=document.getElementById('root');if(!root||!root.childElementCount){location.reload();}";
// The order counts, since the tests compare whole sequences: these three requests end each
// successful opening.
const std::vector<std::string> kFocus = {"unminimize:valheim-session", "show:valheim-session", "focus:valheim-session"};

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct SessionWindowFixture {
    testing::FakeWindows windows;
    testing::FakeClock clock;
    platform::ScopedPlatform scoped{{.clock = &clock}};
    testing::LogCapture log;

    // Puts the window in place directly, so that it leaves no create request and the recorded list
    // starts empty.
    void open_existing(const std::string& url) { windows.windows["valheim-session"] = {url, "old", {}}; }
    // The fake steady clock starts at its epoch, so the time since then is the time the code has
    // waited.
    std::chrono::milliseconds waited() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(clock.steady.time_since_epoch());
    }
};

TEST(SessionWindow, TitleNamesTheTrimmedProfile) {
    EXPECT_EQ(session_window_title("  Hearth and Home \t"), "Valheim session \u00b7 Hearth and Home");
    // The wide space U+3000 is trimmed like an ordinary one, and a name with nothing left drops
    // the separator too.
    EXPECT_EQ(session_window_title(" \u3000 "), "Valheim session");
    EXPECT_EQ(session_window_title(""), "Valheim session");
}

TEST(SessionWindow, NavigationStaysOnLocalAddresses) {
    const std::pair<const char*, bool> cases[] = {
        {"tallowbox://localhost/session.html", true},
        {"data:text/html,hi", true},
        {"blob:tallowbox://localhost/1234", true},
        {"asset://localhost/x.png", true},
        {"http://localhost:5173/session", true},
        {"HTTP://LOCALHOST/", true},
        {"http://127.0.0.1:9/x", true},
        {"https://tallowbox.localhost/session.html", true},
        {"https://example.com/", false},
        {"https://localhost.example.com/", false},
        {"http://127.0.0.2/", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"http:///nohost", false},
        {"session.html", false},
        {"", false},
    };
    for (const auto& [address, allowed] : cases) {
        EXPECT_EQ(filter_session_navigation(address), allowed) << address;
    }
}

TEST(SessionWindow, ANewWindowIsBuiltOnTheSessionPageAndFocused) {
    SessionWindowFixture f;
    // The fake shows the page straight after creation, so no navigate request is expected between
    // creating and focusing.
    f.windows.page_shown_after_create = kPage;
    ASSERT_TRUE(open_session_window(f.windows, " Vanilla+ ").ok());

    EXPECT_EQ(f.windows.requests(), joined({"create:valheim-session:session.html"}, kFocus));
    const auto& made = f.windows.windows.at("valheim-session").created;
    EXPECT_EQ(made.title, "Valheim session \u00b7 Vanilla+");
    EXPECT_EQ((std::array{made.width, made.height, made.min_width, made.min_height}), (std::array{820, 720, 560, 420}));
    EXPECT_EQ(made.background, 0x15151cu);
    EXPECT_TRUE(made.decorated);
    EXPECT_TRUE(made.start_script.starts_with("document.documentElement.style.background='#15151c';"));
    // The filter is called next, and an empty one could not be.
    ASSERT_TRUE(made.allow_navigation);
    EXPECT_FALSE(made.allow_navigation("https://example.com/"));
    EXPECT_EQ(f.log.records().back(), "[tallowbox_desktop][INFO] Opened Valheim live session window");
}

TEST(SessionWindow, ABlankNewWindowIsSentToThePageAndAPageThatNeverShowsIsOnlyLogged) {
    SessionWindowFixture f;
    // The page never appears, even after being sent for. The opening still succeeds and focuses
    // the window; the failure ends up in the log alone.
    f.windows.navigation_loads = false;
    ASSERT_TRUE(open_session_window(f.windows, "").ok());

    EXPECT_EQ(
        f.windows.requests(),
        joined({"create:valheim-session:session.html", std::string("navigate:valheim-session:") + kPage}, kFocus));
    // 80 looks of 50 ms each make the wait 4 s before it gives up.
    EXPECT_EQ(f.waited(), 80 * 50ms);
    EXPECT_EQ(f.log.records().back(), "[tallowbox_desktop][WARN] Local operation failed: SESSION_WINDOW");
}

TEST(SessionWindow, AnOpenSessionPageIsRetitledReloadedWhenEmptyAndBroughtForward) {
    SessionWindowFixture f;
    // The address differs from the page's in case and carries a fragment, yet counts as the
    // session page: it gets the reload script rather than a navigation, and nothing is waited for.
    f.open_existing("tallowbox://localhost/Session.html#live");
    ASSERT_TRUE(open_session_window(f.windows, "Second").ok());
    EXPECT_EQ(f.windows.requests(), joined({"title:valheim-session:Valheim session \u00b7 Second", kReload}, kFocus));
    EXPECT_EQ(f.waited(), 0ms);
}

TEST(SessionWindow, AWindowShowingSomethingElseIsSentBack) {
    SessionWindowFixture f;
    // The window is reused, not created again: it is retitled first and then navigated to the
    // page.
    f.open_existing("about:blank");
    ASSERT_TRUE(open_session_window(f.windows, "").ok());
    EXPECT_EQ(
        f.windows.requests(),
        joined({"title:valheim-session:Valheim session", std::string("navigate:valheim-session:") + kPage}, kFocus));
    EXPECT_EQ(f.windows.windows.at("valheim-session").url, kPage);
}

TEST(SessionWindow, DismissClosesAndDestroysOnlyAWindowThatIgnoresTheRequestOffThePage) {
    {
        SessionWindowFixture f;
        // With no window open, not even a close request is made.
        dismiss_session_window(f.windows);
        EXPECT_TRUE(f.windows.requests().empty());
    }
    {
        SessionWindowFixture f;
        f.open_existing(kPage);
        f.windows.close_removes = false;
        dismiss_session_window(f.windows);
        EXPECT_EQ(f.windows.requests(), std::vector<std::string>{"close:valheim-session"});
        // It waits 40 times 25 ms, 1 s, for the window to go. As it shows the session page, it is
        // then left open.
        EXPECT_EQ(f.waited(), 40 * 25ms);
    }
    {
        SessionWindowFixture f;
        f.open_existing("about:blank");
        // The same unheeded close, but the window is off the session page, so it is destroyed.
        f.windows.close_removes = false;
        dismiss_session_window(f.windows);
        EXPECT_EQ(f.windows.requests(), (std::vector<std::string>{"close:valheim-session", "destroy:valheim-session"}));
        EXPECT_FALSE(f.windows.exists("valheim-session"));
    }
}

TEST(SessionWindow, CommandsAnswerNullOrTheWindowError) {
    testing::FakeWindows windows;
    windows.page_shown_after_create = kPage;
    testing::CommandHarness harness(app_command_table(), &windows);
    EXPECT_EQ(harness.call("open_valheim_session_window", R"({"profileName":"P"})").text, "null");
    EXPECT_TRUE(windows.exists("valheim-session"));
    EXPECT_EQ(harness.call("dismiss_valheim_session_window").text, "null");
    EXPECT_FALSE(windows.exists("valheim-session"));

    // Built without a window host: opening reports an error, while dismissing still answers null
    // because there is nothing to dismiss.
    testing::CommandHarness headless;
    auto refused = headless.call("open_valheim_session_window", R"({"profileName":"P"})");
    EXPECT_EQ(refused.kind, Kind::kError);
    EXPECT_EQ(refused.text,
              R"({"code":"SESSION_WINDOW","message":"Tallowbox could not open the live session window."})");
    EXPECT_EQ(headless.call("dismiss_valheim_session_window").text, "null");
}

}  // namespace
}  // namespace tallowbox::valheim
