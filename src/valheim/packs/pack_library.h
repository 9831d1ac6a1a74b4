#pragma once
// The local pack library: one folder per pack under packs/valheim, each with its manifest.

#include <filesystem>
#include <vector>

#include "core/result.h"
#include "valheim/packs/pack_records.h"

namespace tallowbox::valheim {

// The manifests of every library folder that holds one, sorted by name; manifests that cannot
// be read are left out (their failure is logged).
Result<std::vector<PackManifest>> list_valheim_packs(const std::filesystem::path& packs_dir);

}  // namespace tallowbox::valheim
