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

// Whether readings of files changed in the last seconds go into the record. Only a folder nobody
// else writes may record them: elsewhere a change within a time stamp's granularity would leave
// the stamps as they were.
enum class RecentFiles : bool { kLeftOut, kRecorded };

// list_pack_plugins of `pack`/plugins, each assembly read only when its file is not the one
// recorded (path, inode, size, change and modification times) in `pack`/tallowbox-plugin-names.json,
// which is then written afresh when it changes, and only then. A record that is missing, not valid
// or of older reading rules reads as empty, and one that cannot be written is only logged: it
// saves time, nothing else. Only whole readings of files that stood still while they were read are
// recorded; `now` is the moment "recent" is measured against.
Result<std::vector<PackMod>> list_library_pack_plugins(
    const std::filesystem::path& pack, RecentFiles recent = RecentFiles::kLeftOut,
    std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

}  // namespace tallowbox::valheim
