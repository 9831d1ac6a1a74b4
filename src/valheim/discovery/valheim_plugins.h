#pragma once
// BepInEx plugins lying in a Valheim game folder (or its Workshop folder), and the log files the
// game and BepInEx leave there. A report only: plugins run from profile workspaces, never from here.

#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "discovery/inspection_records.h"

namespace tallowbox {

// Appends one record per .dll directly in `root` or up to two folders below a direct subfolder,
// and a MOD_MODULE_MISSING warning per subfolder without one. A missing root adds nothing; a root
// that cannot be listed fails.
Result<void> scan_valheim_plugins(const std::filesystem::path& root, ModSource source, std::vector<InstalledMod>& mods,
                                  std::vector<Diagnostic>& warnings);

struct LogSourceEntry {
    std::string_view id;
    std::string_view display_name;
    std::string_view relative_path;
    std::string_view format;
};

inline constexpr LogSourceEntry kValheimPlayerLog{"valheim-player-log", "Player log", "Player.log", "unity-text"};
inline constexpr LogSourceEntry kBepInExLog{"bepinex-log", "BepInEx log", "LogOutput.log", "bepinex-text"};

// One record per entry whose file exists under `base`, in table order.
std::vector<RuntimeLogSource> collect_valheim_log_sources(const std::filesystem::path& base,
                                                          std::span<const LogSourceEntry> table);

}  // namespace tallowbox
