#pragma once
// RE_Kenshi is switched on or off by its line "Plugin=RE_Kenshi" in the game's Plugins_x64.cfg.
// Every other line is kept as it is.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "core/result.h"

namespace tallowbox::kenshi {

// The plug-in list with exactly one canonical RE_Kenshi line (at the place of the first one, else
// last) or none; lines match trimmed and ignoring ASCII case. Lines are joined by LF and a
// non-empty result ends with LF.
std::string with_re_kenshi_line(std::string_view text, bool enable);

// The file's text with the runtime line set, when that differs from what the file holds; none
// when nothing is to be written (also a missing file with the runtime off). CONFIG_READ when the
// file cannot be read as UTF-8 text.
Result<std::optional<std::string>> plugin_list_change(const std::filesystem::path& plugin_list, bool enable);

// A failed write of the plug-in list, in the player's words.
CommandError plugin_list_write_failure(const std::filesystem::path& plugin_list, const std::error_code& error);

// Rewrites the file in place when its text changes. A missing file stays missing when the
// runtime is switched off.
Result<void> sync_re_kenshi_plugin_line(const std::filesystem::path& plugin_list, bool enable);

}  // namespace tallowbox::kenshi
