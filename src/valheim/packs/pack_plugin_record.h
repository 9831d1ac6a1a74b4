#pragma once
// The plugins read from a library pack's assemblies, recorded beside its manifest, so that each
// install of an unchanged pack lists its plugins without reading every assembly again.

#include <chrono>
#include <filesystem>
#include <vector>

#include "core/result.h"
#include "valheim/packs/pack_records.h"

namespace tallowbox::valheim {

inline constexpr const char* kPluginRecordFileName = "tallowbox-plugin-names.json";

// list_pack_plugins of `pack`/plugins, each assembly read only when its file is not the one
// recorded (path, inode, size, change and modification times) in `pack`/tallowbox-plugin-names.json,
// which is then written afresh when it changes. A record that is missing or not valid reads as
// empty, and one that cannot be written is only logged: it saves time, nothing else. Files changed
// in the last seconds are not recorded, since a change within a time stamp's granularity would
// leave the stamps as they were; `now` is the moment they are measured against.
Result<std::vector<PackMod>> list_library_pack_plugins(
    const std::filesystem::path& pack, std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

}  // namespace tallowbox::valheim
