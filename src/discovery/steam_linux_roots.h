#pragma once
// Where Steam lives on a Linux desktop. The native client keeps its root in
// $XDG_DATA_HOME/Steam (~/.local/share/Steam) with ~/.steam/root and ~/.steam/steam linking to
// it; the Flatpak and Snap clients keep theirs inside their own sandbox folders.

#include <filesystem>
#include <optional>
#include <vector>

namespace tallowbox {

// The Flatpak client's application id: `flatpak run` takes it, and its folder is named after it.
inline constexpr const char* kSteamFlatpakId = "com.valvesoftware.Steam";

// The folder a path resolves to (every link followed) when that is an existing folder; nothing
// for a missing target, a link loop or anything that is not a folder.
std::optional<std::filesystem::path> resolved_folder(const std::filesystem::path& path);

// In this order: ~/.steam/root, ~/.steam/steam, $XDG_DATA_HOME/Steam (~/.local/share/Steam when
// unset or not absolute), the Flatpak client's .local/share/Steam and data/Steam, and the Snap
// client's ~/snap/steam/common/.local/share/Steam. Each as the folder it resolves to; those that
// resolve to no folder are left out. Nothing without an absolute HOME.
std::vector<std::filesystem::path> linux_steam_roots();

// Whether a resolved root lies inside the Flatpak client's folder, whose Steam only
// `flatpak run` starts.
bool is_flatpak_steam_root(const std::filesystem::path& root);

}  // namespace tallowbox
