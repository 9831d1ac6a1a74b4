#include "kenshi/profiles/mods_cfg_text.h"

#include <unordered_set>

#include "core/text/lines.h"
#include "core/text/unicode.h"
#include "core/text/utf8.h"

namespace tallowbox::kenshi {

bool is_mods_cfg_comment(std::string_view trimmed_line) { return trimmed_line.starts_with('#'); }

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
    std::erase_if(lines, is_mods_cfg_comment);
    return lines;
}

std::uint64_t count_mods_cfg_entries(std::string_view text) { return mods_cfg_trimmed_lines(text).size(); }

std::string mods_cfg_written_form(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names) text.append(name).push_back('\n');
    return text;
}

Result<void> check_module_name(std::string_view name) {
    if (!is_valid_utf8(name)) {
        return command_error("MOD_MODULE_INVALID",
                             "'" + utf8_lossy(name) + "' is not UTF-8 text, so no load order can name it.");
    }
    // A line break inside a name would split it into two lines of mods.cfg; no Windows file name
    // holds a control character, so no real module does.
    if (has_control_character(name)) {
        return command_error("MOD_MODULE_INVALID", "Module names cannot hold line breaks or other control characters.");
    }
    if (!to_lower_ascii(name).ends_with(".mod")) {
        return command_error("MOD_MODULE_INVALID", "'" + std::string(name) + "' is not a .mod module name.");
    }
    if (name.find_first_of("/\\:") != std::string_view::npos) {
        return command_error("MOD_MODULE_INVALID", "Module names must be filenames only (for example Dark Ages.mod).");
    }
    if (is_mods_cfg_comment(name)) {
        return command_error("MOD_MODULE_INVALID", "'" + std::string(name) +
                                                       "' starts with #, which makes a comment line of a load order. "
                                                       "Rename the module file, then try again.");
    }
    return {};
}

Result<std::vector<std::string>> normalize_module_names(const std::vector<std::string>& entries) {
    std::vector<std::string> kept;
    std::unordered_set<std::string> seen;
    for (const auto& entry : entries) {
        std::string_view name = trim_white_space(entry);
        if (name.empty()) continue;
        if (auto valid = check_module_name(name); !valid) return std::move(valid).error();
        if (seen.insert(to_lower_ascii(name)).second) kept.emplace_back(name);
    }
    return kept;
}

}  // namespace tallowbox::kenshi
