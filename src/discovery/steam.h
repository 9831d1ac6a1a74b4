#pragma once
// Everything the program knows about the Steam client: where it is installed, its libraries,
// where an app is installed in them, and how Steam is asked to start a game. Each call reads
// the registry and Steam's files anew; every failure just contributes nothing. Each game keeps
// its own app id in its folder and hands it to these readers.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/display_path.h"
#include "core/text/unicode.h"

namespace tallowbox {

// An install folder found through Steam for one app id.
struct SteamAppCandidate {
    std::filesystem::path path;    // <library>/steamapps/common/<installdir>
    std::string discovery_method;  // "steam-registry" or "steam-library-metadata"
    bool operator==(const SteamAppCandidate&) const = default;
};

// Two paths are the same candidate when their display texts match after lower-casing; the
// first one wins and the order of the rest is kept. Separators are not normalised.
std::string path_dedupe_key(const std::filesystem::path& path);

template <class T, class PathOf>
void dedupe_by_path(std::vector<T>& items, PathOf path_of) {
    std::vector<std::string> seen;
    std::erase_if(items, [&](const T& item) {
        std::string key = path_dedupe_key(path_of(item));
        for (auto& known : seen) {
            if (known == key) return true;
        }
        seen.push_back(std::move(key));
        return false;
    });
}

// SteamPath then InstallPath of HKCU Software\Valve\Steam, HKLM SOFTWARE\Valve\Steam and
// HKLM SOFTWARE\WOW6432Node\Valve\Steam, unchanged and with duplicates.
std::vector<std::filesystem::path> steam_registry_roots();
void dedupe_steam_roots(std::vector<std::filesystem::path>& roots);
// Registry roots, then %ProgramFiles(x86)%\Steam and %ProgramFiles%\Steam, then the Linux roots
// (steam_linux_roots.h); each that exists as the folder it resolves to, de-duplicated.
std::vector<std::filesystem::path> steam_roots();

// Appends the install folder named by <library>/steamapps/appmanifest_<app_id>.acf, if any.
void read_appmanifest_install(const std::filesystem::path& library, std::string_view app_id,
                              std::vector<SteamAppCandidate>& out, std::string_view label);

std::vector<SteamAppCandidate> discover_steam_libraries(std::string_view app_id);

// %ProgramFiles(x86)%\Steam\steamapps\common\<folder_name>.
std::optional<std::filesystem::path> default_steam_game_path(std::string_view folder_name);

// <library>/steamapps for an install folder <library>/steamapps/common/<name>; names compare
// ignoring ASCII case and nothing is checked on disk.
std::optional<std::filesystem::path> steamapps_root_of_install(const std::filesystem::path& install);

// The app manifest of the library that holds `install`, when it is a file. The folder counts as
// spelt with its dots removed and as it resolves with links followed, so every spelling of a game
// folder finds the library the inspection found.
std::optional<std::filesystem::path> appmanifest_path(const std::filesystem::path& install, std::string_view app_id);

// "-applaunch", the app id, then the extra arguments.
std::vector<std::string> steam_launch_args(std::string_view app_id, const std::vector<std::string>& extra);

}  // namespace tallowbox
