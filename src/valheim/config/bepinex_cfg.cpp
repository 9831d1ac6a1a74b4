#include "valheim/config/bepinex_cfg.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/text/byte_order_mark.h"
#include "core/text/unicode.h"
#include "valheim/config/cfg_lines.h"

namespace tallowbox::valheim {
namespace {

// What the comments above a key line said about it, as plain views into the text (so dropping it
// costs nothing); a header or a produced setting drops it.
struct PendingMetadata {
    std::optional<std::string_view> description;  // the first "##" line
    bool description_joined = false;              // more lines followed: the whole is in the joining text
    std::optional<std::string_view> setting_type;
    std::optional<std::string_view> default_value;
    std::optional<std::string_view> acceptable_values;  // the list as written, split when a setting takes it
    std::optional<std::string_view> min_value;
    std::optional<std::string_view> max_value;

    // Field by field: assigning a fresh record would write every byte of it, once per setting.
    void clear() {
        description.reset();
        description_joined = false;
        setting_type.reset();
        default_value.reset();
        acceptable_values.reset();
        min_value.reset();
        max_value.reset();
    }
};

std::vector<std::string_view> split_acceptable_values(std::string_view list) {
    std::vector<std::string_view> pieces;
    while (true) {
        auto comma = list.find(',');
        auto piece = trim_white_space(list.substr(0, comma));
        if (!piece.empty()) pieces.push_back(piece);
        if (comma == std::string_view::npos) return pieces;
        list.remove_prefix(comma + 1);
    }
}

// Every byte with A-Z folded to a-z, looked up rather than tested: the searches below fold
// nearly every byte of the comments they read.
constexpr auto kFoldedBytes = [] {
    std::array<char, 256> folded{};
    for (int c = 0; c < 256; ++c) folded[c] = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return folded;
}();

char fold_ascii(char c) { return kFoldedBytes[static_cast<unsigned char>(c)]; }

// Whether the text starts with the prefix (lower-case ASCII) once A-Z are folded.
bool starts_with_ignoring_ascii_case(std::string_view text, std::string_view lower_prefix) {
    if (text.size() < lower_prefix.size()) return false;
    for (std::size_t i = 0; i < lower_prefix.size(); ++i) {
        if (fold_ascii(text[i]) != lower_prefix[i]) return false;
    }
    return true;
}

// Where the needle (lower-case ASCII) first occurs in the text once A-Z are folded, from `start`
// on. Only the places where the first byte matches, in either case, are compared further.
std::size_t find_ignoring_ascii_case(std::string_view text, std::string_view lower_needle, std::size_t start = 0) {
    if (lower_needle.size() > text.size()) return std::string_view::npos;
    const char first = lower_needle.front();
    const char first_upper = first >= 'a' && first <= 'z' ? static_cast<char>(first - 'a' + 'A') : first;
    for (std::size_t at = start; at + lower_needle.size() <= text.size(); ++at) {
        if (text[at] != first && text[at] != first_upper) continue;
        if (starts_with_ignoring_ascii_case(text.substr(at + 1), lower_needle.substr(1))) return at;
    }
    return std::string_view::npos;
}

// "From <min> to <max>", matched without regard to the case of ASCII letters; the bounds keep
// their characters as written. Anything that does not give two non-empty bounds changes nothing.
void apply_value_range(PendingMetadata& pending, std::string_view range) {
    static constexpr std::string_view kFrom = "from ";
    static constexpr std::string_view kTo = " to ";
    // The range nearly always starts with "From ", which then holds no " to " before its space.
    const bool from_first = starts_with_ignoring_ascii_case(range, kFrom);
    const auto from = from_first ? 0 : find_ignoring_ascii_case(range, kFrom);
    const auto to = find_ignoring_ascii_case(range, kTo, from_first ? kFrom.size() - 1 : 0);
    if (from == std::string_view::npos || to == std::string_view::npos || to <= from + kFrom.size()) return;
    auto min = trim_white_space(range.substr(from + kFrom.size(), to - from - kFrom.size()));
    auto max = trim_white_space(range.substr(to + kTo.size()));
    if (min.empty() || max.empty()) return;
    pending.min_value = min;
    pending.max_value = max;
}

struct MetadataComment {
    std::string_view prefix;                                         // case-sensitive
    void (*apply)(PendingMetadata& pending, std::string_view rest);  // rest is trimmed
};

constexpr MetadataComment kMetadataComments[] = {
    {"Setting type:", [](PendingMetadata& p, std::string_view rest) { p.setting_type = rest; }},
    {"Default value:", [](PendingMetadata& p, std::string_view rest) { p.default_value = rest; }},
    {"Acceptable values:", [](PendingMetadata& p, std::string_view rest) { p.acceptable_values = rest; }},
    {"Acceptable value range:", &apply_value_range},
};

void apply_comment(PendingMetadata& pending, std::string_view comment) {
    for (const auto& kind : kMetadataComments) {
        // The first and last characters rule out most prefixes without a call to compare.
        const auto size = kind.prefix.size();
        if (comment.size() >= size && comment.front() == kind.prefix.front() &&
            comment[size - 1] == kind.prefix.back() && comment.starts_with(kind.prefix)) {
            kind.apply(pending, trim_white_space(comment.substr(kind.prefix.size())));
            return;
        }
    }
}

// Most descriptions are one line, which stays a view into the text; only a second line makes a
// joined copy.
void add_description_line(PendingMetadata& pending, std::string& joining, std::string_view line) {
    if (!pending.description) {
        pending.description = line;
        return;
    }
    if (!pending.description_joined) {
        joining.assign(*pending.description);
        pending.description_joined = true;
    }
    (joining += ' ') += line;
}

// Each field is written once: the records are the bulk of what a parse writes.
ConfigSetting make_setting(std::string_view section, const CfgAssignment& line, const PendingMetadata& pending,
                           std::string& joining, JoinedDescriptions& joined) {
    auto acceptable_values = pending.acceptable_values ? split_acceptable_values(*pending.acceptable_values)
                                                       : std::vector<std::string_view>();
    const auto editor = config_editor_for(pending.setting_type, line.value, acceptable_values);
    const auto description = pending.description_joined ? std::string_view(joined.emplace_back(std::move(joining)))
                                                        : pending.description;
    return ConfigSetting{section,
                         line.key,
                         line.value,
                         description,
                         pending.setting_type,
                         pending.default_value,
                         std::move(acceptable_values),
                         pending.min_value,
                         pending.max_value,
                         editor,
                         std::nullopt};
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

// How many "=" the text holds: no text has more settings than that.
std::size_t equals_signs(std::string_view text) {
    std::size_t count = 0;
    for (auto at = text.find('='); at != std::string_view::npos; at = text.find('=', at + 1)) ++count;
    return count;
}

}  // namespace

ConfigEditorKind config_editor_for(std::optional<std::string_view> setting_type, std::string_view value,
                                   const std::vector<std::string_view>& acceptable_values) {
    static constexpr std::string_view kNumberTypes[] = {"byte", "int32", "int64", "uint32", "single", "double"};
    const std::string_view type = setting_type.value_or(std::string_view());
    // The length rules out most names before a letter is compared.
    auto is_type = [&](std::string_view lower) {
        return type.size() == lower.size() && starts_with_ignoring_ascii_case(type, lower);
    };
    if (is_type("boolean")) return ConfigEditorKind::kToggle;
    if ((value == "true" || value == "false") && acceptable_values.empty() && type.empty()) {
        return ConfigEditorKind::kToggle;
    }
    if (std::any_of(std::begin(kNumberTypes), std::end(kNumberTypes), is_type)) return ConfigEditorKind::kNumber;
    // A type such as LogLevel takes several values joined by commas, which a pick cannot offer.
    if (acceptable_values.size() > 1 && find_ignoring_ascii_case(type, "log") == std::string_view::npos &&
        value.find(',') == std::string_view::npos) {
        return ConfigEditorKind::kChoice;
    }
    return ConfigEditorKind::kText;
}

std::vector<ConfigSetting> parse_bepinex_cfg(std::string_view text, JoinedDescriptions& joined) {
    std::vector<ConfigSetting> settings;
    settings.reserve(equals_signs(text));
    std::string_view section;
    PendingMetadata pending;
    std::string joining;
    auto comment = [&](std::string_view line) {  // line starts with "#"
        if (line.starts_with("##")) {
            auto text_start = std::min(line.find_first_not_of('#'), line.size());
            add_description_line(pending, joining, trim_white_space(line.substr(text_start)));
        } else {
            apply_comment(pending, trim_white_space(line.substr(1)));
        }
    };
    auto assignment = [&](std::string_view line) {
        if (auto parsed = parse_cfg_assignment(line)) {
            settings.push_back(make_setting(section, *parsed, pending, joining, joined));
            pending.clear();
        }
    };
    // BepInEx reads past a byte-order mark: it is no part of the first line, which may be a header.
    for_each_line(without_byte_order_mark(text), [&](std::string_view line) {
        // Nearly every line starts with its first character, which then tells the kind of line;
        // only the others are trimmed first. A comment's text is trimmed where it is used.
        const auto first = line.empty() ? 0 : static_cast<unsigned char>(line.front());
        if (first == '#') return comment(line);
        if (first > ' ' && first < 0x80 && first != '[') return assignment(line);
        auto trimmed = trim_white_space(line);
        if (trimmed.empty()) return;  // a blank line: no header, comment or setting
        if (auto header = section_header_name(trimmed)) {
            section = *header;
            pending.clear();
        } else if (trimmed.starts_with('#')) {
            comment(trimmed);
        } else {
            assignment(line);
        }
    });
    return settings;
}

}  // namespace tallowbox::valheim
