#pragma once
// The plugins a plugin folder or a loose .dll holds, as BepInEx finds them: every .dll at any
// depth below a folder, read as a .NET assembly, and every BepInEx.BepInPlugin attribute on its
// types.

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "valheim/packs/pack_records.h"

namespace tallowbox::valheim {

// What one file declares: its plugins in metadata order; none for a .NET assembly without plugins
// (data, hook libraries) and for a file that is no .NET assembly at all, which BepInEx skips
// without a word. Nothing when it may be an assembly but cannot be read whole (cut short, too
// large, unreadable): then nobody can say what it holds.
using AssemblyPlugins = std::optional<std::vector<PackPlugin>>;

AssemblyPlugins read_assembly_plugins(const std::filesystem::path& file);

// How a listing reads one assembly: straight from the file, or through a record of earlier reads.
using AssemblyPluginsReader = std::function<AssemblyPlugins(const std::filesystem::path&)>;

// A name BepInEx reads as an assembly: the extension "dll", ASCII case ignored.
bool is_assembly_file_name(const std::filesystem::path& path);

// The plugins of a folder's assemblies in file-path order, a repeated GUID once. Empty for a folder
// without .dll files or whose files declare none. Nothing when it has no plugin and one of its
// .dll files could not be read.
AssemblyPlugins read_folder_plugins(const std::filesystem::path& folder, const AssemblyPluginsReader& read);

// The plugins of one loose file, a repeated GUID once; the rules of read_assembly_plugins.
AssemblyPlugins read_file_plugins(const std::filesystem::path& file, const AssemblyPluginsReader& read);

}  // namespace tallowbox::valheim
