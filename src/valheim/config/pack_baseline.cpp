#include "valheim/config/pack_baseline.h"

#include <algorithm>
#include <bit>
#include <functional>

#include "core/text/byte_order_mark.h"
#include "core/text/unicode.h"
#include "valheim/config/cfg_lines.h"

namespace tallowbox::valheim {
namespace {

// The lines that hold a "=" or a "[", the only ones that can be a setting or a header, cut like
// the parser cuts lines (without the line feed and one carriage return before it); the others
// are skipped without being looked at.
template <class Visit>
void for_each_line_with_equals_or_bracket(std::string_view text, Visit visit) {
    constexpr auto npos = std::string_view::npos;
    std::size_t equals = text.find('=');
    std::size_t bracket = text.find('[');
    while (true) {
        const std::size_t hit = std::min(equals, bracket);
        if (hit == npos) return;
        const std::size_t start = text.rfind('\n', hit) + 1;  // 0 when npos: the first line
        const std::size_t feed = text.find('\n', hit);
        auto line = text.substr(start, feed == npos ? npos : feed - start);
        if (feed != npos && line.ends_with('\r')) line.remove_suffix(1);
        visit(line);
        if (feed == npos) return;
        if (equals < feed) equals = text.find('=', feed + 1);
        if (bracket < feed) bracket = text.find('[', feed + 1);
    }
}

std::size_t text_hash(std::string_view text) { return std::hash<std::string_view>{}(text); }

// Each section's hash is taken once, at its header (or for the run of settings of one section).
std::size_t setting_hash(std::size_t section_hash, std::string_view key) {
    return section_hash ^ (text_hash(key) + 0x9e3779b97f4a7c15u + (section_hash << 6) + (section_hash >> 2));
}

}  // namespace

PackBaseline::PackBaseline(std::string_view text) : text_(text) {
    std::string_view section;
    std::size_t section_hash = text_hash(section);
    for_each_line_with_equals_or_bracket(without_byte_order_mark(text), [&](std::string_view line) {
        auto trimmed = trim_white_space(line);
        if (auto header = section_header_name(trimmed)) {
            section = *header;
            section_hash = text_hash(section);
        } else if (!trimmed.starts_with('#')) {
            if (auto assignment = parse_cfg_assignment(line)) {
                settings_.push_back(
                    {setting_hash(section_hash, assignment->key), section, assignment->key, assignment->value});
            }
        }
    });
    slots_.assign(std::bit_ceil(settings_.size() * 2 + 1), 0);
    for (std::uint32_t i = 0; i < settings_.size(); ++i) {
        auto& setting = settings_[i];
        auto& slot = slots_[slot_index(setting.hash, setting.section, setting.key)];
        if (slot == 0) {  // a later one of the same section and key leaves the first in place
            slot = i + 1;
            setting.first = true;
        }
    }
}

std::optional<std::string_view> PackBaseline::first_value(std::size_t section_hash, std::string_view section,
                                                          std::string_view key, std::size_t& next) const {
    if (next < settings_.size()) {
        const auto& expected = settings_[next];
        if (expected.first && expected.key == key && expected.section == section) {
            ++next;
            return expected.value;
        }
    }
    auto slot = slots_[slot_index(setting_hash(section_hash, key), section, key)];
    if (slot == 0) return std::nullopt;
    next = slot;
    return settings_[slot - 1].value;
}

// The slot holding this section and key, or the empty slot where it would go.
std::size_t PackBaseline::slot_index(std::size_t hash, std::string_view section, std::string_view key) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const auto slot = slots_[at];
        if (slot == 0) return at;
        const auto& held = settings_[slot - 1];
        if (held.hash == hash && held.key == key && held.section == section) return at;
    }
}

PackComparison compare_with_pack_baseline(std::vector<ConfigSetting>& entries, std::string_view text,
                                          const std::optional<PackBaseline>& baseline) {
    if (!baseline) return PackComparison{false, true};
    std::string_view section;
    std::size_t section_hash = text_hash(section);
    std::size_t next = 0;
    for (auto& entry : entries) {
        // The settings of one section share the view of its header.
        if (entry.section.data() != section.data() || entry.section.size() != section.size()) {
            section = entry.section;
            section_hash = text_hash(section);
        }
        entry.pack_value = baseline->first_value(section_hash, entry.section, entry.key, next);
    }
    return PackComparison{true, baseline->text_ != text};
}

}  // namespace tallowbox::valheim
