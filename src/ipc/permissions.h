#pragma once
// Which page may call which command. Checked before the dispatcher sees a request: an application
// command or a shell plugin command ("plugin:<plugin>|<command>") is allowed only for the windows
// "main" and "valheim-session", and only for pages of the application's own origin (and, in
// development builds, of the development server). Every other call gets the plain-text refusal.

#include <span>
#include <string>
#include <string_view>

namespace tallowbox::ipc {

#ifdef TALLOWBOX_DEVELOPMENT_BUILD
inline constexpr bool kDevelopmentBuild = true;
#else
inline constexpr bool kDevelopmentBuild = false;
#endif

inline constexpr std::string_view kAppOrigin = "tallowbox://localhost";
inline constexpr std::string_view kDevServerOrigin = "http://127.0.0.1:1420";

enum class PageOrigin {
    kApp,        // served by the application from kAppOrigin
    kDevServer,  // the development server's pages
    kForeign,    // anything else
};

// Classifies a page by its URL: the scheme and authority must match exactly (no user part, no
// other port), followed by the end or a path, query or fragment.
PageOrigin page_origin_of(std::string_view page_url);

struct Caller {
    std::string_view window;  // the calling window's label
    PageOrigin origin;
};

// True when the table grants `command` to this caller. The development server counts only when
// `development_build` is set.
bool command_allowed(std::string_view command, const Caller& caller, bool development_build = kDevelopmentBuild);

// "Command <name> not allowed by ACL"
std::string not_allowed_text(std::string_view command);

// The application's own commands that pages may call, and the shell's plugin commands.
std::span<const std::string_view> allowed_app_commands();
std::span<const std::string_view> allowed_plugin_commands();

}  // namespace tallowbox::ipc
