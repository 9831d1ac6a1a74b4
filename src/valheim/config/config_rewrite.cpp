#include "valheim/config/config_rewrite.h"

#include <functional>
#include <unordered_map>
#include <utility>

#include "core/text/byte_order_mark.h"
#include "core/text/unicode.h"
#include "valheim/config/cfg_lines.h"

namespace tallowbox::valheim {
namespace {

using SettingKey = std::pair<std::string_view, std::string_view>;  // section, key

struct SettingKeyHash {
    std::size_t operator()(const SettingKey& key) const {
        std::size_t seed = std::hash<std::string_view>{}(key.first);
        return seed ^ (std::hash<std::string_view>{}(key.second) + 0x9e3779b97f4a7c15u + (seed << 6) + (seed >> 2));
    }
};

constexpr std::size_t kNoChange = static_cast<std::size_t>(-1);
constexpr std::string_view kByteOrderMarkKey = "\xEF\xBB\xBF";

// The changes of one section and key: the first and the last, in order; next_change links each
// to the following one of the same key.
struct KeyChanges {
    std::size_t first = kNoChange;
    std::size_t last = kNoChange;
    bool matched = false;
};

// Each line cut after its line feed, keeping it; an empty text has no line.
template <class Visit>
void for_each_line_with_terminator(std::string_view text, Visit visit) {
    while (!text.empty()) {
        auto feed = text.find('\n');
        auto length = feed == std::string_view::npos ? text.size() : feed + 1;
        visit(text.substr(0, length));
        text.remove_prefix(length);
    }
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
    // A rewritten line keeps its section and key (its key has no "=" and does not start with "["
    // or "#", and its value holds no line break), so one pass over the lines applies every change
    // of a line's key in turn, each to what the one before it wrote.
    std::unordered_map<SettingKey, KeyChanges, SettingKeyHash> by_key;
    by_key.reserve(changes.size());
    std::vector<std::size_t> next_change(changes.size(), kNoChange);
    for (std::size_t i = 0; i < changes.size(); ++i) {
        auto& key = by_key[{changes[i].section, changes[i].key}];
        (key.first == kNoChange ? key.first : next_change[key.last]) = i;
        key.last = i;
    }

    // A byte-order mark stays in front of the first line, whether or not that line is rewritten.
    const auto body = without_byte_order_mark(text);
    std::string result(text.substr(0, text.size() - body.size()));
    result.reserve(text.size());
    std::string rewritten;
    std::string_view section;
    for_each_line_with_terminator(body, [&](std::string_view line) {
        if (auto header = section_header_name(trim_white_space(line))) {
            section = *header;
        } else if (auto assignment = parse_cfg_assignment(line)) {
            auto found = by_key.find({section, assignment->key});
            if (found != by_key.end()) {
                found->second.matched = true;
                for (auto i = found->second.first; i != kNoChange; i = next_change[i]) {
                    const auto& change = changes[i];
                    // A save sends every setting; the ones that keep their value keep their bytes too.
                    const auto current = parse_cfg_assignment(line);
                    if (current->value == change.value) continue;
                    // A key that starts with U+FEFF keeps its indentation: at the file's start it
                    // would otherwise read as a byte-order mark on the next load, and the key would change.
                    const auto indentation = current->key.starts_with(kByteOrderMarkKey)
                                                 ? line.substr(
                                                       0, static_cast<std::size_t>(current->key.data() - line.data()))
                                                 : std::string_view();
                    std::string next(indentation);
                    next += change.key + " = " + change.value;
                    next += terminator_of(line);
                    rewritten = std::move(next);
                    line = rewritten;
                }
            }
        }
        result += line;
    });
    for (const auto& entry : by_key) {
        if (!entry.second.matched) {
            return command_error(
                "INVALID_CONFIG",
                "A setting could not be found in this file. Use the text editor for unsupported values.");
        }
    }
    return result;
}

}  // namespace tallowbox::valheim
