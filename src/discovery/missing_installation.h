#pragma once
// What a player is told when a connected game folder cannot be found: the Steam library that held
// it is gone (most often a drive that is not mounted), or the folder itself is.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tallowbox {

// Nothing while `folder` is there (or cannot be looked at for another reason, or is no path at
// all). `game` is the
// game's display name ("Kenshi").
std::optional<std::string> missing_installation_text(const std::filesystem::path& folder, std::string_view game);

}  // namespace tallowbox
