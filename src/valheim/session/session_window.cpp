/*
 * Opens, reuses and closes the live session window through the platform's window host, identifying
 * it by a fixed label. Opening either updates the existing window or creates one, and in both
 * cases compares the window's address with the session page and navigates there when it differs.
 * Closing asks first and destroys only under a narrow condition. The waits poll in short sleeps on
 * the calling thread, so opening or dismissing can block its caller for seconds.
 */
#include "valheim/session/session_window.h"

#include <algorithm>
#include <array>
#include <chrono>

#include "core/command_error.h"
#include "core/logging.h"
#include "core/text/unicode.h"
#include "platform/services.h"
#include "runtime/download/url_rules.h"
#include "webview/app_context.h"
#include "webview/window_colours.h"

namespace tallowbox::valheim {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kLabel = webview::kSessionWindowLabel;
constexpr std::string_view kSessionPage = "tallowbox://localhost/session.html";

// Paints the window dark from the first moment of every load, so an opening never flashes white.
std::string background_script() {
    // The canvas colour is set on the root element at once, while the body waits for
    // DOMContentLoaded because it may not exist yet when the script runs.
    const std::string canvas = webview::css_colour(webview::kCanvasColour);
    const std::string text = webview::css_colour(webview::kTextColour);
    return "document.documentElement.style.background='" + canvas +
           "';document.addEventListener('DOMContentLoaded',function(){if(document.body){document.body.style.background='" +
           canvas + "';document.body.style.color='" + text + "';}});";
}
// The session page renders into #root; an empty root means its scripts never ran.
constexpr std::string_view kReloadIfEmptyScript =
    "var root=document.getElementById('root');if(!root||!root.childElementCount){location.reload();}";

// Checks times pause bound each wait: 80 * 50 ms is about 4 seconds for the page, and 40 * 25 ms
// about 1 second for a close.
constexpr int kRenderChecks = 80;
constexpr auto kRenderPause = 50ms;
constexpr int kCloseChecks = 40;
constexpr auto kClosePause = 25ms;

constexpr std::array<std::string_view, 4> kAlwaysAllowedSchemes = {"data", "blob", "asset", webview::kAppScheme};

// The scheme of an address, lower-cased; empty when the text does not start with one.
std::string scheme_of(std::string_view address) {
    auto colon = address.find(':');
    if (colon == 0 || colon == std::string_view::npos) return {};
    std::string scheme = to_lower_ascii(address.substr(0, colon));
    auto letter = [](char c) { return c >= 'a' && c <= 'z'; };
    auto scheme_char = [&](char c) { return letter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; };
    if (!letter(scheme.front()) || !std::all_of(scheme.begin(), scheme.end(), scheme_char)) return {};
    return scheme;
}

// Restores the window before showing and focusing it, so a minimized one comes back to the front.
void focus_session_window(platform::WindowHost& windows) {
    windows.unminimize(kLabel);
    windows.show(kLabel);
    windows.focus(kLabel);
}

Result<void> wait_session_page_rendered(platform::WindowHost& windows) {
    for (int check = 0; check < kRenderChecks; ++check) {
        if (is_session_page(windows)) return {};
        platform::clock().sleep_for(kRenderPause);
    }
    return command_error("SESSION_WINDOW", "The live session window opened blank. Close it and try Play again.");
}

// Returns nothing on a timeout, so a caller that needs to know must ask again whether the window
// exists.
void wait_session_window_closed(platform::WindowHost& windows) {
    for (int check = 0; check < kCloseChecks; ++check) {
        if (!windows.exists(kLabel)) return;
        platform::clock().sleep_for(kClosePause);
    }
}

// The navigation filter installed here must accept the session page's own address, or the window
// could not be sent back to it.
platform::NewWindow session_window_settings(std::string title) {
    return platform::NewWindow{
        .label = std::string(kLabel),
        .page = "session.html",
        .title = std::move(title),
        .width = 820,
        .height = 720,
        .min_width = 560,
        .min_height = 420,
        .background = webview::kCanvasColour,
        .decorated = true,
        .start_script = background_script(),
        .allow_navigation = filter_session_navigation,
    };
}

}  // namespace

std::string session_window_title(std::string_view profile_name) {
    // A name of "  Raids " is titled with "Raids"; a name of blanks alone gets the plain title.
    auto name = trim_white_space(profile_name);
    if (name.empty()) return "Valheim session";
    return "Valheim session \u00b7 " + std::string(name);
}

Result<std::string> resolve_session_page_url() {
    if (!runtime::parse_url(kSessionPage)) {
        return command_error("SESSION_WINDOW", "Tallowbox could not resolve the live session page URL.");
    }
    return std::string(kSessionPage);
}

bool is_session_page(platform::WindowHost& windows) {
    auto url = windows.url(kLabel);
    if (!url) return false;
    std::string address = to_lower_ascii(*url);
    return address.find("session.html") != std::string::npos || address.find("/session") != std::string::npos ||
           address.ends_with("session");
}

bool filter_session_navigation(std::string_view address) {
    auto scheme = scheme_of(address);
    for (auto allowed : kAlwaysAllowedSchemes) {
        if (scheme == allowed) return true;
    }
    // Plain web addresses pass only for the local machine. The leading dot in the suffix test
    // matters: "app.localhost" passes, but "notlocalhost" does not.
    if (scheme != "http" && scheme != "https") return false;
    auto parsed = runtime::parse_url(address);
    if (!parsed || parsed->host.empty()) return false;
    return parsed->host == "localhost" || parsed->host == "127.0.0.1" || parsed->host.ends_with(".localhost");
}

Result<void> open_session_window(platform::WindowHost& windows, std::string_view profile_name) {
    auto title = session_window_title(profile_name);
    if (windows.exists(kLabel)) {
        windows.set_title(kLabel, title);
        if (is_session_page(windows)) {
            // On the right page already, so the window is not navigated; the script reloads it
            // only if its root is empty, and a rendered page keeps its state.
            windows.run_script(kLabel, kReloadIfEmptyScript);
            focus_session_window(windows);
            return {};
        }
        auto page = resolve_session_page_url();
        if (!page) return std::move(page).error();
        windows.navigate(kLabel, *page);
        focus_session_window(windows);
        (void)wait_session_page_rendered(windows);
        return {};
    }
    // Resolved before the window is created, so a failure here leaves no window behind.
    auto page = resolve_session_page_url();
    if (!page) return std::move(page).error();
    if (!windows.create(session_window_settings(std::move(title)))) {
        return command_error("SESSION_WINDOW", "Tallowbox could not open the live session window.");
    }
    // A new window may report another address or none at first; navigating again sends it to the
    // session page.
    if (!is_session_page(windows)) windows.navigate(kLabel, *page);
    auto rendered = wait_session_page_rendered(windows);
    // The window is focused whether or not the wait succeeded, and a timeout still counts as
    // opened for the caller.
    focus_session_window(windows);
    if (rendered) log::info(log::kMain, "Opened Valheim live session window");
    return {};
}

void dismiss_session_window(platform::WindowHost& windows) {
    if (!windows.exists(kLabel)) return;
    // Recorded before the close request, because once the window is gone its address can no longer
    // be read. A window on the session page is only asked to close; the forced path can take a
    // second wait of about 1 second.
    bool on_session_page = is_session_page(windows);
    windows.request_close(kLabel);
    wait_session_window_closed(windows);
    if (!on_session_page && windows.exists(kLabel)) {
        windows.destroy(kLabel);
        wait_session_window_closed(windows);
    }
}

Result<void> open_valheim_session_window(ipc::AppHandle& app, std::string profile_name) {
    return open_session_window(app.windows, profile_name);
}

Result<void> dismiss_valheim_session_window(ipc::AppHandle& app) {
    dismiss_session_window(app.windows);
    return {};
}

void show_valheim_session_window(ipc::AppHandle& app, const std::string& profile_name) {
    (void)open_session_window(app.windows, profile_name);
}

}  // namespace tallowbox::valheim
