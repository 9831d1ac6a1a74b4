#pragma once
// Where things live in a Kenshi game folder, and the answer when its marker is missing.

#include <filesystem>

#include "core/command_error.h"

namespace tallowbox::kenshi {

// The marker of a Kenshi installation, and the program a direct launch starts.
inline std::filesystem::path game_executable(const std::filesystem::path& installation) {
    return installation / "kenshi_x64.exe";
}

// The answer of a step that needs that marker and finds none.
inline constexpr ErrorText kNotAKenshiFolder{
    "INSTALL_INVALID",
    "This Kenshi folder does not look valid. Select the folder that contains kenshi_x64.exe, then try Play again."};

// The load order the game reads.
inline std::filesystem::path live_mods_cfg(const std::filesystem::path& installation) {
    return installation / "data" / "mods.cfg";
}

// The plug-in list through which RE_Kenshi is switched on or off.
inline std::filesystem::path plugin_list(const std::filesystem::path& installation) {
    return installation / "Plugins_x64.cfg";
}

}  // namespace tallowbox::kenshi
