/*
 * Decides whether a launch options line makes Wine prefer a native winhttp. The line is first cut
 * into shell words, which removes the quotes, then the words ahead of %command% are searched for
 * the assignment, and its value is read entry by entry. The value is a view into the word list, so
 * that list must live until the mode has been read.
 */
#include "valheim/session/winhttp_override.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/text/unicode.h"

namespace tallowbox {
namespace {

constexpr std::string_view kOverrideVariable = "WINEDLLOVERRIDES=";

// Words as a POSIX shell splits them: blanks separate, quotes group, a backslash outside single
// quotes takes the next character.
std::vector<std::string> shell_words(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    // Set by an opening quote too, so a pair of quotes with nothing inside still gives an empty
    // word.
    bool in_word = false;
    char quote = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quote == '\'') {
            if (c == '\'') {
                quote = 0;
            } else {
                word += c;
            }
        } else if (c == '\\' && i + 1 < text.size()) {
            word += text[++i];
            in_word = true;
        } else if (quote == '"') {
            if (c == '"') {
                quote = 0;
            } else {
                word += c;
            }
        } else if (c == '\'' || c == '"') {
            quote = c;
            in_word = true;
        } else if (c == ' ' || c == '\t' || c == '\n') {
            if (in_word) words.push_back(std::exchange(word, {}));
            in_word = false;
        } else {
            word += c;
            in_word = true;
        }
    }
    // An unclosed quote is no error: the rest of the text becomes the last word.
    if (in_word) words.push_back(std::move(word));
    return words;
}

// Empty parts are kept: "a;;b" gives three parts and an empty text gives one. The parts are views
// into the caller's text.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    while (true) {
        auto at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

// "dll[,dll...]=mode" entries separated by ';': the mode of the last entry naming winhttp.
std::optional<std::string> winhttp_mode(std::string_view overrides) {
    std::optional<std::string> mode;
    for (auto entry : split(overrides, ';')) {
        auto equals = entry.find('=');
        if (equals == std::string_view::npos) continue;
        for (auto name : split(entry.substr(0, equals), ',')) {
            std::string dll = to_lower_ascii(trim_white_space(name));
            if (dll == "winhttp" || dll == "winhttp.dll")
                mode = std::string(trim_white_space(entry.substr(equals + 1)));
        }
    }
    return mode;
}

}  // namespace

bool has_winhttp_override(std::string_view launch_options) {
    auto words = shell_words(launch_options);
    auto command = std::find(words.begin(), words.end(), "%command%");
    // %command% must be a word of its own; without it nothing counts as set for the game.
    if (command == words.end()) return false;
    std::optional<std::string_view> overrides;
    for (auto word = words.begin(); word != command; ++word) {
        if (std::string_view(*word).starts_with(kOverrideVariable))
            overrides = std::string_view(*word).substr(kOverrideVariable.size());
    }
    if (!overrides) return false;
    auto mode = winhttp_mode(*overrides);
    // Only the first letter decides. The word WINEDLLOVERRIDES=winhttp=n,b leaves winhttp=n,b,
    // whose mode n,b passes; b,n and an empty mode do not.
    return mode && mode->starts_with('n');
}

}  // namespace tallowbox
