#pragma once
// The live session window: a second window, labelled "valheim-session", that shows session.html
// beside the main window. At most one exists; every operation finds it by its label and keeps no
// record of it. Because a web view can come up blank, each opening checks what the window shows
// and sends it back to the session page, or reloads a page that never rendered.

#include <string>
#include <string_view>

#include "core/result.h"
#include "ipc/app_handle.h"
#include "platform/window_host.h"

namespace tallowbox::valheim {

// "Valheim session", or "Valheim session · <name>" for a name that is not blank.
std::string session_window_title(std::string_view profile_name);

Result<std::string> resolve_session_page_url();

// The window's address (ASCII lower-cased) names the session page; false without a window.
bool is_session_page(platform::WindowHost& windows);

// What the window may load: data and blob addresses, the application's own scheme and "asset",
// and http(s) on localhost, 127.0.0.1 or a ".localhost" host. Nothing else.
bool filter_session_navigation(std::string_view address);

// Opens the window, or brings it forward retitled. An error only when the page address cannot be
// resolved or a new window cannot be built; a page that does not show up is logged, not answered.
Result<void> open_session_window(platform::WindowHost& windows, std::string_view profile_name);

// Closes the window if there is one; a window that is not on the session page and ignores the
// close request is destroyed.
void dismiss_session_window(platform::WindowHost& windows);

// Command bodies, and the task a successful launch starts (its failures are only logged).
Result<void> open_valheim_session_window(ipc::AppHandle& app, std::string profile_name);
Result<void> dismiss_valheim_session_window(ipc::AppHandle& app);
void show_valheim_session_window(ipc::AppHandle& app, const std::string& profile_name);

}  // namespace tallowbox::valheim
