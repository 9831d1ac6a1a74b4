#include "valheim/config/bepinex_cfg.h"

#include <algorithm>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>

#include "core/text/unicode.h"
#include "valheim/config/cfg_lines.h"

namespace tallowbox::valheim {
namespace {

// What the comments above a key line said about it; a header or a produced setting drops it.
struct PendingMetadata {
    std::vector<std::string> description_lines;
    std::optional<std::string> setting_type;
    std::optional<std::string> default_value;
    std::vector<std::string> acceptable_values;
    std::optional<std::string> min_value;
    std::optional<std::string> max_value;
};

std::vector<std::string> split_acceptable_values(std::string_view list) {
    std::vector<std::string> pieces;
    while (true) {
        auto comma = list.find(',');
        auto piece = trim_white_space(list.substr(0, comma));
        if (!piece.empty()) pieces.emplace_back(piece);
        if (comma == std::string_view::npos) return pieces;
        list.remove_prefix(comma + 1);
    }
}

// "From <min> to <max>", matched without regard to the case of ASCII letters; the bounds keep
// their characters as written. Anything that does not give two non-empty bounds changes nothing.
void apply_value_range(PendingMetadata& pending, std::string_view range) {
    static constexpr std::string_view kFrom = "from ";
    static constexpr std::string_view kTo = " to ";
    const std::string lower = to_lower_ascii(range);
    const auto from = lower.find(kFrom);
    const auto to = lower.find(kTo);
    if (from == std::string::npos || to == std::string::npos || to <= from + kFrom.size()) return;
    auto min = trim_white_space(range.substr(from + kFrom.size(), to - from - kFrom.size()));
    auto max = trim_white_space(range.substr(to + kTo.size()));
    if (min.empty() || max.empty()) return;
    pending.min_value = std::string(min);
    pending.max_value = std::string(max);
}

struct MetadataComment {
    std::string_view prefix;  // case-sensitive
    void (*apply)(PendingMetadata& pending, std::string_view rest);  // rest is trimmed
};

constexpr MetadataComment kMetadataComments[] = {
    {"Setting type:", [](PendingMetadata& p, std::string_view rest) { p.setting_type = std::string(rest); }},
    {"Default value:", [](PendingMetadata& p, std::string_view rest) { p.default_value = std::string(rest); }},
    {"Acceptable values:",
     [](PendingMetadata& p, std::string_view rest) { p.acceptable_values = split_acceptable_values(rest); }},
    {"Acceptable value range:", &apply_value_range},
};

void apply_comment(PendingMetadata& pending, std::string_view comment) {
    for (const auto& kind : kMetadataComments) {
        if (comment.starts_with(kind.prefix)) {
            kind.apply(pending, trim_white_space(comment.substr(kind.prefix.size())));
            return;
        }
    }
}

std::optional<std::string> joined_description(const std::vector<std::string>& lines) {
    if (lines.empty()) return std::nullopt;
    std::string joined = lines.front();
    for (std::size_t i = 1; i < lines.size(); ++i) (joined += ' ') += lines[i];
    return joined;
}

ConfigSetting produce_setting(const std::string& section, const CfgAssignment& line, PendingMetadata&& pending) {
    ConfigSetting setting;
    setting.section = section;
    setting.key = std::string(line.key);
    setting.value = std::string(line.value);
    setting.description = joined_description(pending.description_lines);
    setting.setting_type = std::move(pending.setting_type);
    setting.default_value = std::move(pending.default_value);
    setting.acceptable_values = std::move(pending.acceptable_values);
    setting.min_value = std::move(pending.min_value);
    setting.max_value = std::move(pending.max_value);
    setting.editor = config_editor_for(setting.setting_type, setting.value, setting.acceptable_values);
    return setting;
}

// Cuts after every line feed; the line feed and one carriage return before it are not part of
// the line, and a final line feed makes no extra empty line.
template <class Visit>
void for_each_line(std::string_view text, Visit visit) {
    while (!text.empty()) {
        auto feed = text.find('\n');
        auto line = text.substr(0, feed);
        if (feed != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        visit(line);
        if (feed == std::string_view::npos) return;
        text.remove_prefix(feed + 1);
    }
}

// How many lines hold a "=": no text has more settings than that.
std::size_t lines_with_equals(std::string_view text) {
    std::size_t count = 0;
    for (auto at = text.find('='); at != std::string_view::npos; at = text.find('=', at)) {
        ++count;
        at = text.find('\n', at);
        if (at == std::string_view::npos) break;
    }
    return count;
}

using SectionKey = std::pair<std::string_view, std::string_view>;

struct SectionKeyHash {
    std::size_t operator()(const SectionKey& key) const {
        std::size_t seed = std::hash<std::string_view>{}(key.first);
        return seed ^ (std::hash<std::string_view>{}(key.second) + 0x9e3779b97f4a7c15u + (seed << 6) + (seed >> 2));
    }
};

// The value of the first setting of each section and key, as views into the text: the lines the
// parser makes settings of, without making the settings.
std::unordered_map<SectionKey, std::string_view, SectionKeyHash> first_values(std::string_view text) {
    std::unordered_map<SectionKey, std::string_view, SectionKeyHash> values;
    values.reserve(lines_with_equals(text));
    std::string_view section;
    for_each_line(text, [&](std::string_view line) {
        auto trimmed = trim_white_space(line);
        if (auto header = section_header_name(trimmed)) {
            section = *header;
        } else if (trimmed.starts_with('#')) {
            return;
        } else if (auto assignment = parse_cfg_assignment(line)) {
            values.try_emplace({section, assignment->key}, assignment->value);
        }
    });
    return values;
}

}  // namespace

ConfigEditorKind config_editor_for(const std::optional<std::string>& setting_type, std::string_view value,
                                   const std::vector<std::string>& acceptable_values) {
    static constexpr std::string_view kNumberTypes[] = {"byte", "int32", "int64", "uint32", "single", "double"};
    const std::string type = setting_type ? to_lower_ascii(*setting_type) : std::string();
    if (type == "boolean") return ConfigEditorKind::kToggle;
    if ((value == "true" || value == "false") && acceptable_values.empty() && type.empty()) {
        return ConfigEditorKind::kToggle;
    }
    for (auto number : kNumberTypes) {
        if (type == number) return ConfigEditorKind::kNumber;
    }
    // A type such as LogLevel takes several values joined by commas, which a pick cannot offer.
    if (acceptable_values.size() > 1 && type.find("log") == std::string::npos &&
        value.find(',') == std::string_view::npos) {
        return ConfigEditorKind::kChoice;
    }
    return ConfigEditorKind::kText;
}

std::vector<ConfigSetting> parse_bepinex_cfg(std::string_view text) {
    std::vector<ConfigSetting> settings;
    settings.reserve(lines_with_equals(text));
    std::string section;
    PendingMetadata pending;
    for_each_line(text, [&](std::string_view line) {
        auto trimmed = trim_white_space(line);
        if (auto header = section_header_name(trimmed)) {
            section = std::string(*header);
            pending = {};
        } else if (trimmed.starts_with("##")) {
            auto text_start = std::min(trimmed.find_first_not_of('#'), trimmed.size());
            pending.description_lines.emplace_back(trim_white_space(trimmed.substr(text_start)));
        } else if (trimmed.starts_with('#')) {
            apply_comment(pending, trim_white_space(trimmed.substr(1)));
        } else if (auto assignment = parse_cfg_assignment(line)) {
            settings.push_back(produce_setting(section, *assignment, std::exchange(pending, {})));
        }
    });
    return settings;
}

PackComparison compare_with_pack_baseline(std::vector<ConfigSetting>& entries, std::string_view text,
                                          const std::optional<std::string>& baseline_text) {
    if (!baseline_text) return PackComparison{false, true};
    const auto first_value = first_values(*baseline_text);
    for (auto& entry : entries) {
        auto found = first_value.find({entry.section, entry.key});
        entry.pack_value = found == first_value.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
    return PackComparison{true, *baseline_text != text};
}

}  // namespace tallowbox::valheim
