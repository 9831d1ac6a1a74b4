/*
 * Cuts the text into views without copying, so the caller's text must outlive the lines.
 * "a\r\n\nb" gives "a", "" and "b"; an empty text gives no lines.
 */
#include "core/text/lines.h"

namespace tallowbox {

std::vector<std::string_view> split_text_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::string_view line = text.substr(start,
                                            end == std::string_view::npos ? std::string_view::npos : end - start);
        // A CR at the very end of the text, with no LF after it, stays in the line.
        if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

}  // namespace tallowbox
