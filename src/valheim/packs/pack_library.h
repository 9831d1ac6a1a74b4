#pragma once
// The local pack library: one folder per pack under packs/valheim, each with its manifest.

#include <filesystem>
#include <functional>
#include <vector>

#include "core/result.h"
#include "valheim/packs/pack_records.h"

namespace tallowbox::valheim {

// The manifests of every library folder that holds one, sorted by name; manifests that cannot
// be read are left out (their failure is logged).
Result<std::vector<PackManifest>> list_valheim_packs(const std::filesystem::path& packs_dir);

// The manifest of library pack `pack_id` with its mods described afresh from the pack's plugins
// folder, written back whole (through a temporary file) when that changes them: a pack imported
// before plugin names were read from its assemblies, or before loose assemblies were listed,
// learns them at its next install. Assemblies unchanged since they were last read are not read
// again (list_library_pack_plugins). When the folder cannot be listed or the file not written,
// the pack goes on as its manifest says. Once the manifest is read, `meanwhile` runs while the
// plugins are listed (an install builds the profile's workspace from the pack, which the listing
// only reads), and its failure is answered; it does not run when the manifest cannot be read.
Result<PackManifest> refresh_library_pack_manifest(const std::filesystem::path& packs_dir, std::string_view pack_id,
                                                   const std::function<Result<void>()>& meanwhile = {});

}  // namespace tallowbox::valheim
