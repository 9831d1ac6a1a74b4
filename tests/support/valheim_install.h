#pragma once
// Valheim game folders and profile workspaces built in a temporary folder.

#include <array>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

namespace tallowbox::testing {

// An empty file (creating its folders).
void touch(const std::filesystem::path& file);

// The six markers: valheim.exe, valheim_Data, steam_appid.txt, UnityPlayer.dll,
// UnityCrashHandler64.exe, MonoBleedingEdge. `names` picks some of them.
void make_valheim_markers(const std::filesystem::path& folder);
void make_valheim_markers(const std::filesystem::path& folder, std::initializer_list<std::string_view> names);

// A file that is a PE image carrying this file version.
void write_versioned_binary(const std::filesystem::path& file, std::array<std::uint16_t, 4> version);

// <bepinex>/core/BepInEx.Preloader.dll, optionally with a version.
void make_bepinex_preloader(const std::filesystem::path& bepinex, bool with_version = false,
                            std::array<std::uint16_t, 4> version = {5, 4, 23, 2});

}  // namespace tallowbox::testing
