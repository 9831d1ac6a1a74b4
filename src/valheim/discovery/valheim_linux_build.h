#pragma once
// Valheim's native Linux build (valheim.x86_64 without valheim.exe). Steam installs it unless
// Proton is forced for the game; profiles need the Windows build, since Doorstop and BepInEx
// load into it.

#include <filesystem>
#include <string_view>

namespace tallowbox {

inline constexpr std::string_view kNativeLinuxValheimText =
    "This folder holds the native Linux build of Valheim. Tallowbox profiles need the Windows build run by "
    "Proton: in Steam, open Valheim → Properties → Compatibility, force a Proton version, and let Steam "
    "update the game.";

bool is_native_linux_valheim(const std::filesystem::path& folder);

}  // namespace tallowbox
