#include "valheim/session/bepinex_log.h"

#include <algorithm>

#include "core/files/read_limited.h"
#include "core/text/unicode.h"
#include "core/text/utf8.h"

namespace tallowbox::valheim {
namespace {

constexpr std::string_view kLoadingMarker = "Loading [";

bool contains_ignoring_ascii_case(const std::vector<std::string>& names, std::string_view name) {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& known) { return equals_ignoring_ascii_case(known, name); });
}

std::size_t utf8_sequence_length(char lead) {
    auto byte = static_cast<unsigned char>(lead);
    return byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
}

// Up to the first Unicode white space; `text` is valid UTF-8.
std::string_view first_word(std::string_view text) {
    std::size_t end = 0;
    while (end < text.size()) {
        std::size_t length = std::min(utf8_sequence_length(text[end]), text.size() - end);
        if (trim_white_space(text.substr(end, length)).empty()) break;
        end += length;
    }
    return text.substr(0, end);
}

// The first word of the line's first "Loading [...]", or "" when the line names no plugin.
std::string_view plugin_named_in(std::string_view line) {
    std::size_t marker = line.find(kLoadingMarker);
    if (marker == std::string_view::npos) return {};
    std::string_view rest = line.substr(marker + kLoadingMarker.size());
    rest = rest.substr(0, rest.find(kLoadingMarker));
    rest = rest.substr(0, rest.find(']'));
    std::string_view trimmed = trim_white_space(rest);
    if (trimmed.empty() || equals_ignoring_ascii_case(trimmed, "BepInEx")) return {};
    return first_word(trimmed);
}

}  // namespace

std::string read_session_log_text(const std::filesystem::path& file) {
    auto content = read_file(file);
    if (!content || !is_valid_utf8(*content)) return {};
    return std::move(content).value();
}

std::vector<std::string> loaded_plugins_from_log(std::string_view text) {
    std::vector<std::string> names;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        std::string_view name = plugin_named_in(line);
        if (!name.empty() && !contains_ignoring_ascii_case(names, name)) names.emplace_back(name);
    }
    return names;
}

bool chainloader_complete(std::string_view text) { return text.find("Chainloader startup complete") != std::string_view::npos; }

std::vector<std::string> find_missing_plugins(const std::vector<std::string>& expected,
                                              const std::vector<std::string>& loaded) {
    std::vector<std::string> missing;
    for (const auto& name : expected) {
        if (!contains_ignoring_ascii_case(loaded, name)) missing.push_back(name);
    }
    return missing;
}

}  // namespace tallowbox::valheim
