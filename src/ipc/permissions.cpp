/*
 * Decides whether a page may call a command, from its origin and its window's grants. The
 * constructor merges the grants into one sorted list per window, which the binary search in
 * `allows` relies on. Nothing changes the lists afterwards, so the lookups only read.
 */
#include "ipc/permissions.h"

#include <algorithm>

namespace tallowbox::ipc {
namespace {

// True when `url` is `origin` itself or `origin` followed by a path, query or fragment.
bool has_origin(std::string_view url, std::string_view origin) {
    if (!url.starts_with(origin)) return false;
    auto rest = url.substr(origin.size());
    // The next character must end the authority: a port with one more digit leaves a rest starting
    // with that digit, and the URL fails.
    return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

}  // namespace

PageOrigin page_origin_of(std::string_view page_url) {
    if (has_origin(page_url, kAppOrigin)) return PageOrigin::kApp;
    if (has_origin(page_url, kDevServerOrigin)) return PageOrigin::kDevServer;
    return PageOrigin::kForeign;
}

Permissions::Permissions(const std::vector<WindowGrant>& grants, bool development_build)
    : development_build_(development_build) {
    for (const auto& grant : grants) {
        auto found = std::find_if(windows_.begin(), windows_.end(),
                                  [&](const Window& w) { return w.label == grant.window; });
        // Several grants for one window add up. The reference is used only within this pass, as a
        // later emplace_back may move the elements.
        Window& window = found != windows_.end() ? *found : windows_.emplace_back(Window{grant.window, {}});
        window.commands.insert(window.commands.end(), grant.commands.begin(), grant.commands.end());
    }
    for (auto& window : windows_) {
        // Sorted first, because std::unique drops only neighbouring duplicates: {b, a, b} becomes
        // {a, b, b}, then {a, b}.
        std::sort(window.commands.begin(), window.commands.end());
        window.commands.erase(std::unique(window.commands.begin(), window.commands.end()), window.commands.end());
    }
}

// A handful of windows at most: looked through in order.
const Permissions::Window* Permissions::find_window(std::string_view label) const {
    auto found = std::find_if(windows_.begin(), windows_.end(), [&](const Window& w) { return w.label == label; });
    return found == windows_.end() ? nullptr : &*found;
}

bool Permissions::allows(std::string_view command, const Caller& caller) const {
    bool origin_granted = caller.origin == PageOrigin::kApp ||
                          (caller.origin == PageOrigin::kDevServer && development_build_);
    if (!origin_granted) return false;
    const Window* granted = find_window(caller.window);
    // A window without grants is refused like a command missing from its list.
    return granted != nullptr && std::binary_search(granted->commands.begin(), granted->commands.end(), command);
}

std::vector<std::string> Permissions::granted(std::string_view window) const {
    const Window* granted = find_window(window);
    if (granted == nullptr) return {};
    return {granted->commands.begin(), granted->commands.end()};
}

std::string not_allowed_text(std::string_view command) {
    return "Command " + std::string(command) + " not allowed by ACL";
}

}  // namespace tallowbox::ipc
