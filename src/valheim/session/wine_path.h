#pragma once
// Paths handed to the game: Valheim runs as its Windows build under Proton (Wine), which sees the
// machine's root folder as drive Z:.

#include <filesystem>
#include <string>

namespace tallowbox::valheim {

// "Z:" followed by the absolute path with every '/' turned into '\'.
std::string wine_path(const std::filesystem::path& file);

}  // namespace tallowbox::valheim
