#pragma once
// Where a window's page may go. The main frame stays on the application's origin (and, in
// development builds, the development server); anything else is either handed to the system
// opener, when the external-link rule (auth/external_link.h) allows it, or dropped. A page never opens a window of its
// own.

#include <functional>
#include <string_view>

namespace tallowbox::webview {

enum class NavigationVerdict {
    kLoad,            // the window loads it
    kOpenExternally,  // the system opener shows it; the window stays where it is
    kDrop,            // nothing happens (a dropped file, a foreign scheme ...)
};

NavigationVerdict main_frame_navigation(std::string_view url, bool development_build);

// A link or script that asks for a new window.
NavigationVerdict new_window_request(std::string_view url);

// What the window is asked about.
enum class NavigationRequest {
    kMainFrameResponse,  // the main frame's page has answered
    kNewWindow,          // a link or script asks for a new window
    kLinkClick,          // a followed link
    kOtherLoad,          // any other load: a script, a form, a sub-frame ...
};

// The rule of a window that has one of its own: whether its page may go to `url`.
using WindowRule = std::function<bool(std::string_view url)>;

// The one decision for every window. A window with a rule of its own cancels any load the rule
// refuses. The main window cannot tell a sub-frame's load from the main frame's until the
// response arrives (sponsor frames load other origins), so it lets other loads go on to be
// decided then, and only hands a followed link to the opener at once.
NavigationVerdict decide_navigation(NavigationRequest request, std::string_view url, const WindowRule& window_rule,
                                    bool development_build);

}  // namespace tallowbox::webview
