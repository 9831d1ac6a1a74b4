#pragma once
// Where the application's data and log folders live.

#include <filesystem>
#include <string>

#include "core/result.h"
#include "platform/env.h"

namespace tallowbox::platform {

class PathResolver {
public:
    virtual ~PathResolver() = default;
    virtual Result<std::filesystem::path, std::string> app_data_dir() const = 0;
    virtual Result<std::filesystem::path, std::string> app_log_dir() const = 0;
};

// $XDG_DATA_HOME/<identifier> and $XDG_STATE_HOME/<identifier>/logs, defaulting to
// ~/.local/share and ~/.local/state as the XDG base directory rules say.
class XdgPathResolver final : public PathResolver {
public:
    XdgPathResolver(const Env& env, std::string identifier);
    Result<std::filesystem::path, std::string> app_data_dir() const override;
    Result<std::filesystem::path, std::string> app_log_dir() const override;

private:
    Result<std::filesystem::path, std::string> base(const char* variable, const char* home_default) const;
    const Env& env_;
    std::string identifier_;
};

}  // namespace tallowbox::platform
