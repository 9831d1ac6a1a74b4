#pragma once
// Plugin folders as the library and the profiles describe them, and the slug rule that turns a
// display name into an id.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "valheim/packs/pack_records.h"
#include "valheim/packs/plugin_assemblies.h"

namespace tallowbox::valheim {

// ASCII letters (lower-cased) and digits are kept; everything else separates words. A "-" goes
// between words and where a lower-case letter is followed by an upper-case one. May be empty.
std::string slugify_pack_name(std::string_view text);

// The sub-folders of a plugins folder and the .dll files lying loose in it that declare plugins,
// as BepInEx loads both, sorted by name; empty when the folder does not exist. A folder's name is
// the "name" of the manifest.json mod managers leave in it, else taken from the folder name:
// before the numbers of a Nexus download ("Name-1138-2-7-2-1657233057"), else after its last "-",
// or, when that is a version ("Author-Name-1.3.4"), before it and without the author. Its plugins
// are those its assemblies declare (read_folder_plugins). A loose file is named by its stem; one
// that may be an assembly but cannot be read is listed without plugins, as such a folder is.
// Each record's id is the slug of its folder's or file's name, made distinct where names share one
// (make_plugin_ids_distinct). `read` reads each assembly.
Result<std::vector<PackMod>> list_pack_plugins(const std::filesystem::path& plugins_dir,
                                               const AssemblyPluginsReader& read = read_assembly_plugins);

}  // namespace tallowbox::valheim
