#pragma once
// The Steam launch options of a game, as Steam keeps them per account in
// <root>/userdata/<account>/config/localconfig.vdf, read and never written. Doorstop's
// winhttp.dll loads into the Windows game under Proton only when Wine is told to prefer a native
// winhttp, which the launch options must say.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "json/codec.h"

namespace tallowbox {

// The line a player pastes into Steam → Valheim → Properties → Launch options.
inline constexpr std::string_view kWinhttpOverrideLine = "WINEDLLOVERRIDES=\"winhttp=n,b\" %command%";
// Larger files are not Steam's and are not read.
inline constexpr std::uint64_t kLocalConfigLimit = 16 * 1024 * 1024;

enum class LaunchOptionsState {
    kSet,         // the options carry the override
    kMissing,     // read, and the override is not there (or there are no options)
    kUnreadable,  // a localconfig.vdf exists but is too large, unreadable or not KeyValues
    kNotFound,    // no Steam account configuration at all
};

constexpr std::array<std::string_view, 4> json_wire_names(json::Is<LaunchOptionsState>) {
    return {"set", "missing", "unreadable", "not-found"};
}

struct GameLaunchOptions {
    LaunchOptionsState state = LaunchOptionsState::kNotFound;
    std::optional<std::string> launch_options;  // as Steam keeps them, when there are any
    std::optional<std::string> config_path;     // display path of the localconfig.vdf read
    std::string required_line{kWinhttpOverrideLine};
    bool operator==(const GameLaunchOptions&) const = default;
};

constexpr auto json_record(json::Is<GameLaunchOptions>) {
    using R = GameLaunchOptions;
    return json::record<R>("GameLaunchOptions", json::UnknownKeys::Ignore, json::field("state", &R::state),
                           json::field("launchOptions", &R::launch_options), json::field("configPath", &R::config_path),
                           json::field("requiredLine", &R::required_line));
}

// Whether the options set WINEDLLOVERRIDES for the game with winhttp native first: an assignment
// word ahead of %command% (other variables and wrappers around it are fine), the last assignment
// and the last winhttp entry in it counting, as the shell and Wine take them.
bool has_winhttp_override(std::string_view launch_options);

// The launch options of `app_id` in the most recently written localconfig.vdf of every Steam
// root's accounts.
GameLaunchOptions read_game_launch_options(std::string_view app_id);

// The same for one localconfig.vdf text.
GameLaunchOptions launch_options_in_local_config(std::string_view text, std::string_view app_id);

}  // namespace tallowbox
