#include "ipc/permissions.h"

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
    for (const auto& grant : grants) {
        auto& commands = grants_[std::string(grant.window)];
        commands.insert(grant.commands.begin(), grant.commands.end());
    }
}

bool Permissions::allows(std::string_view command, const Caller& caller) const {
    bool origin_granted = caller.origin == PageOrigin::kApp ||
                          (caller.origin == PageOrigin::kDevServer && development_build_);
    if (!origin_granted) return false;
    auto window = grants_.find(caller.window);
    return window != grants_.end() && window->second.contains(command);
}

std::vector<std::string> Permissions::granted(std::string_view window) const {
    auto found = grants_.find(window);
    if (found == grants_.end()) return {};
    return {found->second.begin(), found->second.end()};
}

std::string not_allowed_text(std::string_view command) {
    return "Command " + std::string(command) + " not allowed by ACL";
}

}  // namespace tallowbox::ipc
