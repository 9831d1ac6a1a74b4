#include "discovery/vdf.h"

#include <utility>

#include "core/text/lines.h"
#include "core/text/unicode.h"

namespace tallowbox {

std::vector<std::string> tokenize_vdf_line(std::string_view line) {
    // Works on bytes: the only special characters are ASCII, and UTF-8 never reuses ASCII bytes
    // inside a multi-byte character, so an escaped character's remaining bytes follow as plain text.
    std::vector<std::string> tokens;
    std::string current;
    bool in_quotes = false;
    bool escape_pending = false;
    for (char c : line) {
        if (escape_pending) {
            current += c;
            escape_pending = false;
        } else if (c == '\\' && in_quotes) {
            escape_pending = true;
        } else if (c == '"') {
            if (in_quotes) tokens.push_back(std::exchange(current, {}));
            in_quotes = !in_quotes;
        } else if (in_quotes) {
            current += c;
        }
    }
    return tokens;
}

std::optional<std::string> vdf_value_for_key(std::string_view text, std::string_view key) {
    std::string wanted = to_lower_ascii(key);
    for (auto line : split_text_lines(text)) {
        auto tokens = tokenize_vdf_line(line);
        if (tokens.size() >= 2 && to_lower_ascii(tokens[0]) == wanted) return tokens[1];
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> vdf_library_path_line(std::string_view line) {
    auto tokens = tokenize_vdf_line(line);
    if (tokens.size() >= 2 && to_lower_ascii(tokens[0]) == "path") return std::filesystem::path(tokens[1]);
    return std::nullopt;
}

}  // namespace tallowbox
