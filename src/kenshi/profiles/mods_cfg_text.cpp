#include "kenshi/profiles/mods_cfg_text.h"

#include <unordered_set>

#include "core/text/lines.h"
#include "core/text/unicode.h"

namespace tallowbox::kenshi {

std::vector<std::string_view> mods_cfg_trimmed_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    for (std::string_view line : split_text_lines(text)) {
        std::string_view trimmed = trim_white_space(line);
        if (!trimmed.empty()) lines.push_back(trimmed);
    }
    return lines;
}

std::vector<std::string_view> mods_cfg_entry_lines(std::string_view text) {
    auto lines = mods_cfg_trimmed_lines(text);
    std::erase_if(lines, [](std::string_view line) { return line.starts_with('#'); });
    return lines;
}

std::uint64_t count_mods_cfg_entries(std::string_view text) { return mods_cfg_trimmed_lines(text).size(); }

std::string mods_cfg_written_form(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names) text.append(name).push_back('\n');
    return text;
}

Result<std::vector<std::string>> normalize_module_names(const std::vector<std::string>& entries) {
    std::vector<std::string> kept;
    std::unordered_set<std::string> seen;
    for (const auto& entry : entries) {
        std::string_view name = trim_white_space(entry);
        if (name.empty()) continue;
        // A line break inside a name would split it into two lines of mods.cfg; no Windows file name
        // holds a control character, so no real module does.
        if (has_control_character(name)) {
            return command_error("MOD_MODULE_INVALID",
                                 "Module names cannot hold line breaks or other control characters.");
        }
        if (!to_lower_ascii(name).ends_with(".mod")) {
            return command_error("MOD_MODULE_INVALID", "'" + std::string(name) + "' is not a .mod module name.");
        }
        if (name.find_first_of("/\\:") != std::string_view::npos) {
            return command_error("MOD_MODULE_INVALID",
                                 "Module names must be filenames only (for example Dark Ages.mod).");
        }
        if (seen.insert(to_lower_ascii(name)).second) kept.emplace_back(name);
    }
    return kept;
}

}  // namespace tallowbox::kenshi
