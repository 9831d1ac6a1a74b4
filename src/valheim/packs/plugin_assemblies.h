#pragma once
// The plugins a plugin folder holds, as BepInEx finds them: every .dll at any depth below it,
// read as a .NET assembly, and every BepInEx.BepInPlugin attribute on its types.

#include <filesystem>
#include <optional>
#include <vector>

#include "valheim/packs/pack_records.h"

namespace tallowbox::valheim {

// The plugins in file-path order, a repeated GUID once. Empty for a folder without .dll files or
// whose assemblies declare none (data, hook libraries). Nothing when it has no plugin and one of
// its .dll files could not be read as an assembly: then nobody can say what it holds.
std::optional<std::vector<PackPlugin>> read_folder_plugins(const std::filesystem::path& folder);

}  // namespace tallowbox::valheim
