#include "valheim/config/config_rewrite.h"

#include <map>
#include <optional>
#include <utility>

#include "core/text/unicode.h"
#include "valheim/config/cfg_lines.h"

namespace tallowbox::valheim {
namespace {

using SettingKey = std::pair<std::string_view, std::string_view>;  // section, key

// Lines cut after every line feed, each keeping its terminator; an empty text is one empty line.
std::vector<std::string_view> lines_with_terminators(std::string_view text) {
    std::vector<std::string_view> lines;
    do {
        auto feed = text.find('\n');
        auto length = feed == std::string_view::npos ? text.size() : feed + 1;
        lines.push_back(text.substr(0, length));
        text.remove_prefix(length);
    } while (!text.empty());
    return lines;
}

// The lines of each section and key. A rewritten line keeps its section and key (its key has no
// "=" and does not start with "[" or "#", and its value holds no line break), so the index made
// once stays true while the changes are applied one after another.
std::map<SettingKey, std::vector<std::size_t>> index_setting_lines(const std::vector<std::string_view>& lines) {
    std::map<SettingKey, std::vector<std::size_t>> index;
    std::string_view section;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (auto header = section_header_name(trim_white_space(lines[i]))) {
            section = *header;
        } else if (auto assignment = parse_cfg_assignment(lines[i])) {
            index[{section, assignment->key}].push_back(i);
        }
    }
    return index;
}

bool holds_line_break(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// The line's own terminator: a file written with CRLF stays CRLF where it is rewritten.
std::string_view terminator_of(std::string_view line) {
    if (line.ends_with("\r\n")) return "\r\n";
    return line.ends_with('\n') ? "\n" : "";
}

}  // namespace

Result<std::string> apply_config_value_changes(std::string_view text, const std::vector<ConfigValueChange>& changes) {
    for (const auto& change : changes) {
        if (holds_line_break(change.key) || holds_line_break(change.value)) {
            return command_error(
                "INVALID_CONFIG",
                "A setting key or value cannot hold a line break. Use the text editor for that change.");
        }
    }
    const auto lines = lines_with_terminators(text);
    const auto index = index_setting_lines(lines);
    std::vector<std::optional<std::string>> rewritten(lines.size());
    for (const auto& change : changes) {
        auto found = index.find({change.section, change.key});
        if (found == index.end()) {
            return command_error(
                "INVALID_CONFIG",
                "A setting could not be found in this file. Use the text editor for unsupported values.");
        }
        for (auto i : found->second) {
            std::string_view current = rewritten[i] ? std::string_view(*rewritten[i]) : lines[i];
            // A save sends every setting; the ones that keep their value keep their bytes too.
            if (parse_cfg_assignment(current)->value == change.value) continue;
            rewritten[i] = change.key + " = " + change.value + std::string(terminator_of(current));
        }
    }
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < lines.size(); ++i) result += rewritten[i] ? std::string_view(*rewritten[i]) : lines[i];
    return result;
}

}  // namespace tallowbox::valheim
