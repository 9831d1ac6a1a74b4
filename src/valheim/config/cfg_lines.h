#pragma once
// The two line rules that the parser and the structured rewrite share, so both see the same
// sections and the same settings.

#include <optional>
#include <string_view>

namespace tallowbox::valheim {

// The section name of a header line "[name]" (t already trimmed of white space, at least three
// bytes, so "[]" is no header); the name is kept exactly, spaces inside the brackets included.
std::optional<std::string_view> section_header_name(std::string_view trimmed_line);

struct CfgAssignment {
    std::string_view key;    // trimmed, never empty
    std::string_view value;  // trimmed, may be empty; a second "=" stays in it
    bool ends_with_newline = false;
};

// A key = value line, which may still end in its terminator. Nothing for comments (first
// non-blank character "#" or ";"), "[" lines, lines without "=" and lines with an empty key. The
// views point into `line`.
std::optional<CfgAssignment> parse_cfg_assignment(std::string_view line);

}  // namespace tallowbox::valheim
