#pragma once
// Where things live in a Kenshi game folder, and the answer when its marker is missing.

#include <filesystem>

#include "core/command_error.h"
#include "discovery/missing_installation.h"

namespace tallowbox::kenshi {

// The marker of a Kenshi installation, and the program a direct launch starts.
inline std::filesystem::path game_executable(const std::filesystem::path& installation) {
    return installation / "kenshi_x64.exe";
}

// The answer of a step that needs that marker and finds none.
inline constexpr ErrorText kNotAKenshiFolder{
    "INSTALL_INVALID",
    "This Kenshi folder does not look valid. Select the folder that contains kenshi_x64.exe, then try Play again."};

// `not_kenshi` with its code, unless the folder is not there at all: then where it went missing
// (its Steam library gone with an unmounted drive, or the folder itself).
inline CommandError refuse_kenshi_folder(const std::filesystem::path& installation, const ErrorText& not_kenshi) {
    if (auto missing = missing_installation_text(installation, "Kenshi"))
        return command_error(not_kenshi.code, *missing);
    return command_error(not_kenshi);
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
