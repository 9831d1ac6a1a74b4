/*
 * Line rules for settings text: one function recognises a section header, the other splits a key =
 * value line into trimmed views of the caller's buffer.
 */
#include "valheim/config/cfg_lines.h"

#include "core/text/unicode.h"

namespace tallowbox::valheim {

std::optional<std::string_view> section_header_name(std::string_view trimmed_line) {
    if (trimmed_line.size() < 3 || !trimmed_line.starts_with('[') || !trimmed_line.ends_with(']')) {
        return std::nullopt;
    }
    return trimmed_line.substr(1, trimmed_line.size() - 2);
}

std::optional<CfgAssignment> parse_cfg_assignment(std::string_view line) {
    // Noted before the loop below strips the terminator, after which it could no longer be seen.
    const bool ends_with_newline = line.ends_with('\n');
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    auto rest = trim_white_space(line);
    rest = line.substr(static_cast<std::size_t>(rest.data() - line.data()));  // leading white space only
    // "#" and, as INI readers take it, ";" start comments; "[" a header or a broken one.
    if (rest.starts_with('#') || rest.starts_with(';') || rest.starts_with('[')) return std::nullopt;
    auto equals = rest.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    auto key = trim_white_space(rest.substr(0, equals));
    if (key.empty()) return std::nullopt;
    // Splitting at the first "=" turns " Speed = a=b" plus a newline into key "Speed" and value
    // "a=b", with ends_with_newline true.
    return CfgAssignment{key, trim_white_space(rest.substr(equals + 1)), ends_with_newline};
}

}  // namespace tallowbox::valheim
