#pragma once
// Where things live in a Kenshi game folder.

#include <filesystem>

namespace tallowbox::kenshi {

// The marker of a Kenshi installation, and the program a direct launch starts.
inline std::filesystem::path game_executable(const std::filesystem::path& installation) {
    return installation / "kenshi_x64.exe";
}

// The load order the game reads.
inline std::filesystem::path live_mods_cfg(const std::filesystem::path& installation) {
    return installation / "data" / "mods.cfg";
}

// The plug-in list through which RE_Kenshi is switched on or off.
inline std::filesystem::path plugin_list(const std::filesystem::path& installation) {
    return installation / "Plugins_x64.cfg";
}

}  // namespace tallowbox::kenshi
