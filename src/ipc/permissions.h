#pragma once
// Which page may call which command. The command host checks every call once, before anything of
// its arguments is read (ipc/command_host.h): a command is allowed only when the calling window is
// granted it and the page is of the application's own origin (or, in development builds, of the
// development server). Every other call gets the plain-text refusal. Which window is granted what
// is the application's to say (app/page_permissions.h).

#include <string>
#include <string_view>
#include <vector>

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

// The commands the pages of one window may call, by exact name.
struct WindowGrant {
    std::string_view window;
    std::vector<std::string_view> commands;
};

class Permissions {
public:
    // The labels and names are viewed, not copied, and must outlive the permissions: the
    // application's are its command table's and the shell's, which live as long as the process.
    // The development server's pages count only when `development_build` is set.
    explicit Permissions(const std::vector<WindowGrant>& grants, bool development_build = kDevelopmentBuild);

    bool allows(std::string_view command, const Caller& caller) const;

    // Every command granted to the pages of `window`, sorted; none for a window not granted any.
    std::vector<std::string> granted(std::string_view window) const;

private:
    struct Window {
        std::string_view label;
        std::vector<std::string_view> commands;  // sorted, each once
    };
    const Window* find_window(std::string_view label) const;

    std::vector<Window> windows_;
    bool development_build_;
};

// "Command <name> not allowed by ACL"
std::string not_allowed_text(std::string_view command);

}  // namespace tallowbox::ipc
