/*
 * Rewrites a host path as a Wine drive path: /srv/a.dll becomes Z:\srv\a.dll.
 */
#include "valheim/session/wine_path.h"

#include <algorithm>
#include <system_error>

#include "core/text/utf8.h"

namespace tallowbox::valheim {

std::string wine_path(const std::filesystem::path& file) {
    std::error_code error;
    auto absolute = std::filesystem::absolute(file, error);
    // If no absolute path can be formed, the path is used as given.
    std::string text = utf8_lossy((error ? file : absolute).native());
    std::replace(text.begin(), text.end(), '/', '\\');
    return "Z:" + text;
}

}  // namespace tallowbox::valheim
