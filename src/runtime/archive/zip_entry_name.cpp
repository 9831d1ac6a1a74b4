/*
 * Rebuilds an archive entry's name from its usable components and refuses names that could lead
 * outside the extraction folder.
 */
#include "runtime/archive/zip_entry_name.h"

namespace tallowbox::runtime {
namespace {

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

std::optional<ZipEntryTarget> zip_entry_target(std::string_view name) {
    std::string text(name);
    for (char& c : text) {
        if (c == '\\') c = '/';
    }
    // A plain substring test, so a harmless name such as "a..b" is refused as well.
    if (text.find("..") != std::string::npos) return std::nullopt;
    if (text.starts_with('/')) return std::nullopt;

    ZipEntryTarget target;
    // Noted now because the loop below drops the trailing slash.
    target.is_folder = text.ends_with('/');
    std::size_t start = 0;
    // Splits at each slash and skips empty and "." parts: "a//./b/" becomes "a/b", with is_folder
    // set.
    while (start <= text.size()) {
        std::size_t end = text.find('/', start);
        if (end == std::string::npos) end = text.size();
        std::string_view part(text.data() + start, end - start);
        if (!part.empty() && part != ".") {
            if (!target.relative.empty()) target.relative.push_back('/');
            target.relative.append(part);
        }
        start = end + 1;
    }
    if (target.relative.empty()) return std::nullopt;
    // Checked after normalising, so "./C:/x" cannot slip a drive prefix past it.
    const auto& relative = target.relative;
    if (relative.size() >= 2 && is_ascii_letter(relative[0]) && relative[1] == ':') return std::nullopt;
    return target;
}

}  // namespace tallowbox::runtime
