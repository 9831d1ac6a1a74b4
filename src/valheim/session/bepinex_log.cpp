#include "valheim/session/bepinex_log.h"

#include <cstddef>
#include <unordered_set>

#include "core/files/read_limited.h"
#include "core/text/unicode.h"
#include "core/text/utf8.h"
#include "valheim/packs/plugin_names.h"

namespace tallowbox::valheim {
namespace {

constexpr std::string_view kLoadingMarker = "Loading [";

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A set of names that hold one spelling per name, ASCII case ignored: the log repeats each plugin
// and thousands are loaded, so a name is looked up by hash, never by a scan of the names so far.
struct AsciiCaseHash {
    std::size_t operator()(std::string_view name) const {
        std::size_t hash = 14695981039346656037ULL;  // FNV-1a over the folded bytes
        for (char c : name) hash = (hash ^ static_cast<unsigned char>(ascii_lower(c))) * 1099511628211ULL;
        return hash;
    }
};
struct AsciiCaseEqual {
    bool operator()(std::string_view a, std::string_view b) const { return equals_ignoring_ascii_case(a, b); }
};
// Views of names that outlive the set.
using NamesIgnoringAsciiCase = std::unordered_set<std::string_view, AsciiCaseHash, AsciiCaseEqual>;

// A version, also written with a leading "v" ("v2022.8.26", "V1.0").
bool is_version_word(std::string_view word) {
    if (word.starts_with('v') || word.starts_with('V')) word.remove_prefix(1);
    return looks_like_version(word);
}

// The text before its last white-space-separated word when that word is a version ("Auto Fuel"
// of "Auto Fuel 1.3.0", "Submerged" of "Submerged v2022.8.26"); else the whole text, also when it
// is a version alone.
std::string_view without_version(std::string_view text) {
    auto words = split_at_white_space(text);
    if (words.size() < 2 || !is_version_word(words.back())) return text;
    return trim_white_space(text.substr(0, static_cast<std::size_t>(words.back().data() - text.data())));
}

// The plugin named by the line's first "Loading [...]", or "" when the line names none.
std::string_view plugin_named_in(std::string_view line) {
    std::size_t marker = line.find(kLoadingMarker);
    if (marker == std::string_view::npos) return {};
    std::string_view rest = line.substr(marker + kLoadingMarker.size());
    rest = rest.substr(0, rest.find(kLoadingMarker));
    rest = rest.substr(0, rest.find(']'));
    std::string_view trimmed = trim_white_space(rest);
    if (trimmed.empty() || equals_ignoring_ascii_case(trimmed, "BepInEx")) return {};
    return without_version(trimmed);
}

}  // namespace

std::string read_session_log_text(const std::filesystem::path& file) {
    auto content = read_file(file);
    if (!content || !is_valid_utf8(*content)) return {};
    return std::move(content).value();
}

std::vector<std::string> loaded_plugins_from_log(std::string_view text) {
    std::vector<std::string> names;
    NamesIgnoringAsciiCase seen;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        std::string_view name = plugin_named_in(line);
        if (!name.empty() && seen.insert(name).second) names.emplace_back(name);
    }
    return names;
}

bool chainloader_complete(std::string_view text) {
    return text.find("Chainloader startup complete") != std::string_view::npos;
}

std::vector<std::string> find_missing_plugins(const std::vector<std::string>& expected,
                                              const std::vector<std::string>& loaded) {
    std::unordered_set<std::string> loaded_keys;
    NamesIgnoringAsciiCase loaded_without_key;
    loaded_keys.reserve(loaded.size());
    for (const auto& name : loaded) {
        auto key = plugin_name_key(name);
        if (key.empty()) {
            loaded_without_key.insert(name);
        } else {
            loaded_keys.insert(std::move(key));
        }
    }
    std::vector<std::string> missing;
    for (const auto& name : expected) {
        // Names equal ignoring ASCII case have equal keys, so an empty key can only meet its like.
        const auto key = plugin_name_key(name);
        const bool seen = key.empty() ? loaded_without_key.contains(name) : loaded_keys.contains(key);
        if (!seen) missing.push_back(name);
    }
    return missing;
}

}  // namespace tallowbox::valheim
