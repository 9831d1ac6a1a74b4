/*
 * Both folders come from one lookup: base picks the root from the XDG variable or from HOME, and
 * the callers append the identifier to it. The environment is read again on each call, and no
 * folder is created or checked here. The Env is held by reference, so it must outlive the
 * resolver.
 */
#include "platform/path_resolver.h"

namespace tallowbox::platform {

XdgPathResolver::XdgPathResolver(const Env& env, std::string identifier)
    : env_(env), identifier_(std::move(identifier)) {}

Result<std::filesystem::path, std::string> XdgPathResolver::base(const char* variable, const char* home_default) const {
    // Relative values are invalid under the XDG rules and are ignored.
    if (auto value = env_.get(variable); value && !value->empty() && (*value)[0] == '/') {
        return std::filesystem::path(*value);
    }
    auto home = env_.get("HOME");
    if (!home || home->empty()) return fail(std::string("unknown path: neither ") + variable + " nor HOME is set");
    // With HOME=/home/u and XDG_DATA_HOME=data, the relative value is skipped and the root is
    // /home/u/.local/share.
    return std::filesystem::path(*home) / home_default;
}

Result<std::filesystem::path, std::string> XdgPathResolver::app_data_dir() const {
    auto root = base("XDG_DATA_HOME", ".local/share");
    if (!root) return root;
    return *root / identifier_;
}

Result<std::filesystem::path, std::string> XdgPathResolver::app_log_dir() const {
    auto root = base("XDG_STATE_HOME", ".local/state");
    if (!root) return root;
    return *root / identifier_ / "logs";
}

}  // namespace tallowbox::platform
