// Arbitrary bytes as a plugin's configuration file, decoded the way a load decodes it. The parser
// must accept any text; carriage-return line feeds must parse like line feeds; a byte-order mark
// in front and ";" comment lines between the lines change no setting, and no key starts with a
// comment character; a structured save keeps the mark in front; a text compared
// with itself as its pack baseline is clean, and each setting's pack value is the value of the
// baseline's first setting of its section and key, also when the baseline's order differs. A structured save without
// changes gives the same bytes, and a change of one setting's value finds its lines and changes nothing else that the
// parser sees.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/utf8.h"
#include "core/text/unicode.h"
#include "valheim/config/bepinex_cfg.h"
#include "valheim/config/config_rewrite.h"
#include "valheim/config/pack_baseline.h"

namespace fuzzing {

using namespace tallowbox;
using namespace tallowbox::valheim;

std::string with_carriage_returns(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// The text's lines in reverse order: a baseline whose settings come in another order than the file's.
std::string with_lines_reversed(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        auto feed = text.find('\n');
        lines.push_back(text.substr(0, feed));
        text.remove_prefix(feed == std::string_view::npos ? text.size() : feed + 1);
    }
    std::string out;
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) (out += *line) += '\n';
    return out;
}

// Each setting's pack value is the value of the baseline's first setting of its section and key,
// as the parser reads the baseline; a text is clean against itself only.
void check_pack_comparison(std::vector<ConfigSetting> entries, const std::string& text, const std::string& baseline) {
    JoinedDescriptions joined;
    const auto baseline_entries = parse_bepinex_cfg(baseline, joined);
    auto comparison = compare_with_pack_baseline(entries, text, PackBaseline(baseline));
    if (!comparison.has_pack_baseline || comparison.is_dirty_from_pack != (baseline != text)) std::abort();
    for (const auto& entry : entries) {
        std::optional<std::string_view> first;
        for (const auto& other : baseline_entries) {
            if (other.section == entry.section && other.key == entry.key) {
                first = other.value;
                break;
            }
        }
        if (entry.pack_value != first) std::abort();
    }
}

constexpr std::string_view kMark = "\xEF\xBB\xBF";

// A ";" comment line, one holding a "=", after every line and before the first.
std::string with_semicolon_comments(std::string_view text) {
    std::string out = "; first = comment\n";
    for (char c : text) {
        out += c;
        if (c == '\n') out += "  ;k = v\r\n";
    }
    return out;
}

void check_comment_characters(const std::vector<ConfigSetting>& entries) {
    for (const auto& entry : entries) {
        if (entry.key.starts_with(';') || entry.key.starts_with('#') || entry.key.starts_with('[')) std::abort();
    }
}

// With a mark in front the settings are the same and a structured save writes the mark back.
void check_byte_order_mark(const std::vector<ConfigSetting>& entries, const std::string& text) {
    if (text.starts_with(kMark)) return;
    const std::string marked = std::string(kMark) + text;
    JoinedDescriptions joined;
    if (parse_bepinex_cfg(marked, joined) != entries) std::abort();
    if (entries.empty() || entries.front().key.find_first_of("\r\n") != std::string_view::npos) return;
    const std::vector<ConfigValueChange> change = {
        {std::string(entries.front().section), std::string(entries.front().key), "m"}};
    auto plain = apply_config_value_changes(text, change);
    auto kept = apply_config_value_changes(marked, change);
    if (!plain.ok() || !kept.ok() || *kept != std::string(kMark) + *plain) std::abort();
}

bool same_except_value(const ConfigSetting& a, const ConfigSetting& b) {
    return a.section == b.section && a.key == b.key && a.description == b.description &&
           a.setting_type == b.setting_type && a.default_value == b.default_value &&
           a.acceptable_values == b.acceptable_values && a.min_value == b.min_value && a.max_value == b.max_value;
}

bool holds_line_break(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

void check_value_change(const std::vector<ConfigSetting>& entries, const std::string& text,
                        const ConfigSetting& changed, const std::string& value) {
    auto rewritten = apply_config_value_changes(text,
                                                {{std::string(changed.section), std::string(changed.key), value}});
    if (holds_line_break(changed.key)) {
        if (rewritten.ok()) std::abort();
        return;
    }
    if (!rewritten.ok()) std::abort();
    JoinedDescriptions joined;
    auto after = parse_bepinex_cfg(*rewritten, joined);
    if (after.size() != entries.size()) std::abort();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!same_except_value(after[i], entries[i])) std::abort();
        bool matched = entries[i].section == changed.section && entries[i].key == changed.key;
        if (after[i].value != (matched ? trim_white_space(value) : entries[i].value)) std::abort();
    }
}

void check_rewrite(const std::vector<ConfigSetting>& entries, const std::string& text) {
    auto unchanged = apply_config_value_changes(text, {});
    if (!unchanged.ok() || *unchanged != text) std::abort();
    constexpr std::size_t kChecked = 8;  // enough settings per input to keep runs fast
    for (std::size_t i = 0; i < entries.size() && i < kChecked; ++i) {
        check_value_change(entries, text, entries[i], " v=" + std::to_string(i) + " ");
    }
}

}  // namespace fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tallowbox;
    const std::string text = utf8_lossy(std::string_view(reinterpret_cast<const char*>(data), size));
    valheim::JoinedDescriptions joined;
    auto entries = valheim::parse_bepinex_cfg(text, joined);
    const auto with_carriage_returns = fuzzing::with_carriage_returns(text);
    if (valheim::parse_bepinex_cfg(with_carriage_returns, joined) != entries) std::abort();
    if (!text.starts_with(fuzzing::kMark) &&
        valheim::parse_bepinex_cfg(fuzzing::with_semicolon_comments(text), joined) != entries) {
        std::abort();
    }
    fuzzing::check_comment_characters(entries);
    fuzzing::check_byte_order_mark(entries, text);
    fuzzing::check_pack_comparison(entries, text, text);
    fuzzing::check_pack_comparison(entries, text, fuzzing::with_lines_reversed(text));
    fuzzing::check_rewrite(entries, text);
    return 0;
}
