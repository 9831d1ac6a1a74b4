#pragma once
// The Steam launch options of a game, as Steam keeps them per account in
// <root>/userdata/<account>/config/localconfig.vdf, read and never written, and whether they
// carry the line the game needs there; each game says which line, and how to tell.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "json/codec.h"

namespace tallowbox {

// Larger files are not Steam's and are not read.
inline constexpr std::uint64_t kLocalConfigLimit = 16 * 1024 * 1024;

enum class LaunchOptionsState {
    kSet,         // the options carry the required line
    kMissing,     // read, and the line is not there (or there are no options)
    kUnreadable,  // a localconfig.vdf exists but is too large, unreadable or not KeyValues
    kNotFound,    // no Steam account configuration at all
};

constexpr std::array<std::string_view, 4> json_wire_names(json::Is<LaunchOptionsState>) {
    return {"set", "missing", "unreadable", "not-found"};
}

// What a game needs in its launch options: the line a player pastes into them, and whether given
// options carry it.
struct LaunchOptionsRequirement {
    std::string_view line;
    bool (*carried_by)(std::string_view launch_options) = nullptr;
};

struct GameLaunchOptions {
    LaunchOptionsState state = LaunchOptionsState::kNotFound;
    std::optional<std::string> launch_options;  // as Steam keeps them, when there are any
    std::optional<std::string> config_path;     // display path of the localconfig.vdf read
    std::string required_line;                  // the requirement's line
    bool operator==(const GameLaunchOptions&) const = default;
};

constexpr auto json_record(json::Is<GameLaunchOptions>) {
    using R = GameLaunchOptions;
    return json::record<R>("GameLaunchOptions", json::UnknownKeys::Ignore, json::field("state", &R::state),
                           json::field("launchOptions", &R::launch_options), json::field("configPath", &R::config_path),
                           json::field("requiredLine", &R::required_line));
}

// The launch options of `app_id` in the most recently written localconfig.vdf of every Steam
// root's accounts, checked against `requirement`.
GameLaunchOptions read_game_launch_options(std::string_view app_id, const LaunchOptionsRequirement& requirement);

// The same for one localconfig.vdf text.
GameLaunchOptions launch_options_in_local_config(std::string_view text, std::string_view app_id,
                                                 const LaunchOptionsRequirement& requirement);

}  // namespace tallowbox
