#pragma once
// Where a window's page may go. The main frame stays on the application's origin (and, in
// development builds, the development server); anything else is either handed to the system
// opener, when the external-link rule (auth/external_link.h) allows it, or dropped. A page never opens a window of its own.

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

}  // namespace tallowbox::webview
