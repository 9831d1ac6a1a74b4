/*
 * Picks the most recently written localconfig.vdf among the accounts of the Steam roots, reads it
 * up to a size limit and looks up one app's launch options in it. The lookup works on plain text,
 * so it can be used without a disk. The outcome is a state in the returned record, not an error.
 */
#include "discovery/launch_options.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "core/display_path.h"
#include "core/files/read_limited.h"
#include "core/text/keyvalues.h"
#include "discovery/steam.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;

// Ends in a separator because the app id is appended directly: id 123 gives a block path ending in
// "apps\123".
constexpr std::string_view kAppsBlock = "userlocalconfigstore\\software\\valve\\steam\\apps\\";

struct AccountConfig {
    fs::path file;
    fs::file_time_type written;
};

std::optional<AccountConfig> newest_account_config() {
    std::optional<AccountConfig> newest;
    for (auto& root : steam_roots()) {
        std::error_code error;
        // A root without a userdata folder sets the error and is passed over, and a failure midway
        // ends the walk of that root only.
        for (fs::directory_iterator it(root / "userdata", error), end; !error && it != end; it.increment(error)) {
            std::string account = it->path().filename().string();
            // The empty test is needed because all_of is true for an empty name.
            if (account.empty() ||
                !std::all_of(account.begin(), account.end(), [](char c) { return c >= '0' && c <= '9'; })) {
                continue;
            }
            fs::path file = it->path() / "config" / "localconfig.vdf";
            std::error_code file_error;
            if (!fs::is_regular_file(file, file_error)) continue;
            auto written = fs::last_write_time(file, file_error);
            if (file_error) continue;
            // Strictly newer, so on equal times the first file found stays.
            if (!newest || written > newest->written) newest = AccountConfig{file, written};
        }
    }
    return newest;
}

}  // namespace

GameLaunchOptions launch_options_in_local_config(std::string_view text, std::string_view app_id,
                                                 const LaunchOptionsRequirement& requirement) {
    GameLaunchOptions options;
    options.required_line = requirement.line;
    auto found = keyvalues_lookup(text, std::string(kAppsBlock) + std::string(app_id), "LaunchOptions");
    if (found.value) {
        // The requirement's function is called here and must not be null. It has to run before the
        // next line moves the text away.
        options.state = requirement.carried_by(*found.value) ? LaunchOptionsState::kSet : LaunchOptionsState::kMissing;
        options.launch_options = std::move(found.value);
    } else {
        // Without a value, only a text that was read completely proves that the options are
        // absent.
        options.state = found.complete ? LaunchOptionsState::kMissing : LaunchOptionsState::kUnreadable;
    }
    return options;
}

GameLaunchOptions read_game_launch_options(std::string_view app_id, const LaunchOptionsRequirement& requirement) {
    GameLaunchOptions options;
    options.required_line = requirement.line;
    auto config = newest_account_config();
    if (!config) return options;
    auto text = read_limited(config->file, kLocalConfigLimit);
    if (text) {
        options = launch_options_in_local_config(*text, app_id, requirement);
    } else {
        options.state = LaunchOptionsState::kUnreadable;
    }
    // Set last because the parsed result replaces the whole record, and set for an unreadable file
    // too, so the player can be told which one.
    options.config_path = display_path(config->file);
    return options;
}

}  // namespace tallowbox
