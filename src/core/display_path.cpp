/*
 * Turns a path into display text, cutting a verbatim prefix.
 */
#include "core/display_path.h"

#include "core/text/utf8.h"

namespace tallowbox {

std::string display_path(const std::filesystem::path& path) {
    std::string text = utf8_lossy(path.native());
    static constexpr std::string_view unc = R"(\\?\UNC\)";
    static constexpr std::string_view verbatim = R"(\\?\)";
    // Tested first, since it also starts with the shorter prefix: \\?\UNC\srv\a must give \\srv\a,
    // not UNC\srv\a.
    if (text.starts_with(unc)) return R"(\\)" + text.substr(unc.size());
    if (text.starts_with(verbatim)) return text.substr(verbatim.size());
    return text;
}

}  // namespace tallowbox
