/*
 * Finds the Steam roots of a Linux home folder and tells whether a root belongs to the Flatpak
 * client. Both answers work on paths with links followed, which is what lets a root from one be
 * compared with the sandbox folder in the other. The environment is read again on each call.
 */
#include "discovery/steam_linux_roots.h"

#include <algorithm>
#include <string>
#include <system_error>

#include "platform/env.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;

std::optional<fs::path> absolute_env_folder(const char* name) {
    auto value = platform::env().get(name);
    if (!value || value->empty()) return std::nullopt;
    fs::path folder(*value);
    if (!folder.is_absolute()) return std::nullopt;
    return folder;
}

fs::path flatpak_folder(const fs::path& home) { return home / ".var" / "app" / kSteamFlatpakId; }

}  // namespace

std::optional<fs::path> resolved_folder(const fs::path& path) {
    std::error_code error;
    fs::path resolved = fs::canonical(path, error);
    if (error || !fs::is_directory(resolved, error) || error) return std::nullopt;
    return resolved;
}

std::vector<fs::path> linux_steam_roots() {
    auto home = absolute_env_folder("HOME");
    if (!home) return {};
    fs::path data_home = absolute_env_folder("XDG_DATA_HOME").value_or(*home / ".local" / "share");
    const fs::path candidates[] = {
        *home / ".steam" / "root",
        *home / ".steam" / "steam",
        data_home / "Steam",
        flatpak_folder(*home) / ".local" / "share" / "Steam",
        flatpak_folder(*home) / "data" / "Steam",
        *home / "snap" / "steam" / "common" / ".local" / "share" / "Steam",
    };
    std::vector<fs::path> roots;
    for (auto& candidate : candidates) {
        // Several candidates may link to one folder, which then appears here more than once;
        // steam_roots() removes the repeats.
        if (auto root = resolved_folder(candidate)) roots.push_back(std::move(*root));
    }
    return roots;
}

bool is_flatpak_steam_root(const fs::path& root) {
    auto home = absolute_env_folder("HOME");
    if (!home) return false;
    auto sandbox = resolved_folder(flatpak_folder(*home));
    if (!sandbox) return false;
    // Compares whole path components, not characters, so a sibling folder whose name merely begins
    // with the Flatpak id does not match. Reaching the sandbox's end means root is that folder or
    // lies below it.
    auto [at_end, rest] = std::mismatch(sandbox->begin(), sandbox->end(), root.begin(), root.end());
    return at_end == sandbox->end();
}

}  // namespace tallowbox
