#include "discovery/launch_options.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "core/display_path.h"
#include "core/files/read_limited.h"
#include "core/text/keyvalues.h"
#include "core/text/unicode.h"
#include "discovery/steam.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kAppsBlock = "userlocalconfigstore\\software\\valve\\steam\\apps\\";
constexpr std::string_view kOverrideVariable = "WINEDLLOVERRIDES=";

// Words as a POSIX shell splits them: blanks separate, quotes group, a backslash outside single
// quotes takes the next character.
std::vector<std::string> shell_words(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    bool in_word = false;
    char quote = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quote == '\'') {
            if (c == '\'') {
                quote = 0;
            } else {
                word += c;
            }
        } else if (c == '\\' && i + 1 < text.size()) {
            word += text[++i];
            in_word = true;
        } else if (quote == '"') {
            if (c == '"') {
                quote = 0;
            } else {
                word += c;
            }
        } else if (c == '\'' || c == '"') {
            quote = c;
            in_word = true;
        } else if (c == ' ' || c == '\t' || c == '\n') {
            if (in_word) words.push_back(std::exchange(word, {}));
            in_word = false;
        } else {
            word += c;
            in_word = true;
        }
    }
    if (in_word) words.push_back(std::move(word));
    return words;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    while (true) {
        auto at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

// "dll[,dll...]=mode" entries separated by ';': the mode of the last entry naming winhttp.
std::optional<std::string> winhttp_mode(std::string_view overrides) {
    std::optional<std::string> mode;
    for (auto entry : split(overrides, ';')) {
        auto equals = entry.find('=');
        if (equals == std::string_view::npos) continue;
        for (auto name : split(entry.substr(0, equals), ',')) {
            std::string dll = to_lower_ascii(trim_white_space(name));
            if (dll == "winhttp" || dll == "winhttp.dll")
                mode = std::string(trim_white_space(entry.substr(equals + 1)));
        }
    }
    return mode;
}

struct AccountConfig {
    fs::path file;
    fs::file_time_type written;
};

std::optional<AccountConfig> newest_account_config() {
    std::optional<AccountConfig> newest;
    for (auto& root : steam_roots()) {
        std::error_code error;
        for (fs::directory_iterator it(root / "userdata", error), end; !error && it != end; it.increment(error)) {
            std::string account = it->path().filename().string();
            if (account.empty() ||
                !std::all_of(account.begin(), account.end(), [](char c) { return c >= '0' && c <= '9'; })) {
                continue;
            }
            fs::path file = it->path() / "config" / "localconfig.vdf";
            std::error_code file_error;
            if (!fs::is_regular_file(file, file_error)) continue;
            auto written = fs::last_write_time(file, file_error);
            if (file_error) continue;
            if (!newest || written > newest->written) newest = AccountConfig{file, written};
        }
    }
    return newest;
}

}  // namespace

bool has_winhttp_override(std::string_view launch_options) {
    auto words = shell_words(launch_options);
    auto command = std::find(words.begin(), words.end(), "%command%");
    if (command == words.end()) return false;
    std::optional<std::string_view> overrides;
    for (auto word = words.begin(); word != command; ++word) {
        if (std::string_view(*word).starts_with(kOverrideVariable))
            overrides = std::string_view(*word).substr(kOverrideVariable.size());
    }
    if (!overrides) return false;
    auto mode = winhttp_mode(*overrides);
    return mode && mode->starts_with('n');
}

GameLaunchOptions launch_options_in_local_config(std::string_view text, std::string_view app_id) {
    GameLaunchOptions options;
    auto found = keyvalues_lookup(text, std::string(kAppsBlock) + std::string(app_id), "LaunchOptions");
    if (found.value) {
        options.state = has_winhttp_override(*found.value) ? LaunchOptionsState::kSet : LaunchOptionsState::kMissing;
        options.launch_options = std::move(found.value);
    } else {
        options.state = found.complete ? LaunchOptionsState::kMissing : LaunchOptionsState::kUnreadable;
    }
    return options;
}

GameLaunchOptions read_game_launch_options(std::string_view app_id) {
    auto config = newest_account_config();
    if (!config) return GameLaunchOptions{};
    GameLaunchOptions options;
    auto text = read_limited(config->file, kLocalConfigLimit);
    if (text) {
        options = launch_options_in_local_config(*text, app_id);
    } else {
        options.state = LaunchOptionsState::kUnreadable;
    }
    options.config_path = display_path(config->file);
    return options;
}

}  // namespace tallowbox
