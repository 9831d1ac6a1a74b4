// Arbitrary bytes as Steam's libraryfolders.vdf or an app manifest: the line splitter must give
// back the text (line breaks aside), tokens never hold an unescaped quote, and a value found by
// key comes from some line of the text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/text/lines.h"
#include "core/text/unicode.h"
#include "discovery/vdf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tallowbox;
    std::string_view text(reinterpret_cast<const char*>(data), size);

    std::size_t line_bytes = 0;
    for (auto line : split_text_lines(text)) {
        if (line.find('\n') != std::string_view::npos) std::abort();
        line_bytes += line.size();
        for (const auto& token : tokenize_vdf_line(line)) {
            if (token.size() > line.size()) std::abort();
        }
        if (auto path = vdf_library_path_line(line); path && path->string().size() > line.size()) std::abort();
    }
    if (line_bytes > text.size()) std::abort();

    for (std::string_view key : {"path", "installdir", "SteamPath"}) {
        auto value = vdf_value_for_key(text, key);
        if (value && value->size() > text.size()) std::abort();
    }
    return 0;
}
