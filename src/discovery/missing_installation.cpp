/*
 * Builds the message for a game folder that is gone. It checks the folder first, then the
 * steamapps folder above it, to tell a vanished library from a vanished game.
 */
#include "discovery/missing_installation.h"

#include <system_error>

#include "core/display_path.h"
#include "core/text/unicode.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;

bool is_missing(const fs::path& path) {
    std::error_code error;
    // Only a definite "not found" counts: a refused access yields another file type, so no message
    // appears.
    return fs::status(path, error).type() == fs::file_type::not_found;
}

// The library's steamapps folder on the way to `folder` (the last one), when there is one.
std::optional<fs::path> steamapps_above(const fs::path& folder) {
    std::optional<fs::path> found;
    fs::path walked;
    for (const auto& part : folder) {
        walked /= part;
        // Overwritten on each match: /a/steamapps/b/steamapps/common/X gives
        // /a/steamapps/b/steamapps.
        if (equals_ignoring_ascii_case(part.string(), "steamapps")) found = walked;
    }
    return found;
}

}  // namespace

std::optional<std::string> missing_installation_text(const fs::path& folder, std::string_view game) {
    if (folder.empty() || !is_missing(folder)) return std::nullopt;
    const std::string name(game);
    // When steamapps is still there, only the game folder is gone and the shorter message below
    // applies.
    if (auto steamapps = steamapps_above(folder); steamapps && is_missing(*steamapps)) {
        return name + "'s Steam library " + display_path(steamapps->parent_path()) + " is missing, and with it " +
               display_path(folder) + ". If that library is on a drive that is not mounted, mount it; otherwise " +
               "choose the " + name + " folder again.";
    }
    return name + "'s folder " + display_path(folder) + " no longer exists. Choose the " + name + " folder again.";
}

}  // namespace tallowbox
