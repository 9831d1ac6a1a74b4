/*
 * Reads a whole file as checked text and cuts text into lines that are views, so the string must
 * outlive its lines.
 */
#include "discovery/inspected_text.h"

#include "core/files/read_limited.h"
#include "core/text/utf8.h"

namespace tallowbox {

std::optional<std::string> read_inspected_text(const std::filesystem::path& file) {
    auto bytes = read_limited(file, kInspectedTextLimit);
    // A failed read and bad UTF-8 end alike, so callers cannot tell them apart.
    if (!bytes || !is_valid_utf8(*bytes)) return std::nullopt;
    return std::move(bytes).value();
}

std::vector<std::string_view> text_lines(std::string_view text, std::size_t limit) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size() && lines.size() < limit) {
        std::size_t lf = text.find('\n', start);
        std::size_t end = lf == std::string_view::npos ? text.size() : lf;
        std::string_view line = text.substr(start, end - start);
        // The CR goes only before an LF: "a\r\nb\r" gives "a" and "b\r".
        if (lf != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        if (lf == std::string_view::npos) break;
        start = lf + 1;
    }
    return lines;
}

}  // namespace tallowbox
