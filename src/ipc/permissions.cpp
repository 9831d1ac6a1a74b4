#include "ipc/permissions.h"

#include <algorithm>

namespace tallowbox::ipc {
namespace {

// True when `url` is `origin` itself or `origin` followed by a path, query or fragment.
bool has_origin(std::string_view url, std::string_view origin) {
    if (!url.starts_with(origin)) return false;
    auto rest = url.substr(origin.size());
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
    std::size_t bytes = 0;
    for (const auto& grant : grants) {
        bytes += grant.window.size();
        for (auto command : grant.commands) bytes += command.size();
    }
    names_.reserve(bytes);
    auto keep = [this](std::string_view text) {
        const Name kept{names_.size(), text.size()};
        names_ += text;
        return kept;
    };
    for (const auto& grant : grants) {
        auto same_label = [&](const Window& w) { return name(w.label) == grant.window; };
        auto found = std::find_if(windows_.begin(), windows_.end(), same_label);
        Window& window = found != windows_.end() ? *found : windows_.emplace_back(Window{keep(grant.window), {}});
        window.commands.reserve(window.commands.size() + grant.commands.size());
        for (auto command : grant.commands) window.commands.push_back(keep(command));
    }
    auto before = [this](Name a, Name b) { return name(a) < name(b); };
    auto same = [this](Name a, Name b) { return name(a) == name(b); };
    for (auto& window : windows_) {
        std::sort(window.commands.begin(), window.commands.end(), before);
        window.commands.erase(std::unique(window.commands.begin(), window.commands.end(), same), window.commands.end());
    }
}

// A handful of windows at most: looked through in order.
const Permissions::Window* Permissions::find_window(std::string_view label) const {
    auto found = std::find_if(windows_.begin(), windows_.end(),
                              [&](const Window& w) { return name(w.label) == label; });
    return found == windows_.end() ? nullptr : &*found;
}

bool Permissions::allows(std::string_view command, const Caller& caller) const {
    bool origin_granted = caller.origin == PageOrigin::kApp ||
                          (caller.origin == PageOrigin::kDevServer && development_build_);
    if (!origin_granted) return false;
    const Window* granted = find_window(caller.window);
    if (granted == nullptr) return false;
    auto found = std::lower_bound(granted->commands.begin(), granted->commands.end(), command,
                                  [this](Name n, std::string_view text) { return name(n) < text; });
    return found != granted->commands.end() && name(*found) == command;
}

std::vector<std::string> Permissions::granted(std::string_view window) const {
    std::vector<std::string> commands;
    if (const Window* granted = find_window(window)) {
        commands.reserve(granted->commands.size());
        for (Name command : granted->commands) commands.emplace_back(name(command));
    }
    return commands;
}

std::string not_allowed_text(std::string_view command) {
    return "Command " + std::string(command) + " not allowed by ACL";
}

}  // namespace tallowbox::ipc
