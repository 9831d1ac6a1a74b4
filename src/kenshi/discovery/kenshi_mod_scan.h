#pragma once
// The mods of one Kenshi mods root: one InstalledMod per .mod module in each mod folder, with what
// the folder declares to RE_Kenshi in its RE_Kenshi.json and the native code it ships undeclared.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/result.h"
#include "discovery/inspection_records.h"

namespace tallowbox {

// Appends one mod per module to `mods` and a MOD_MODULE_MISSING warning per mod folder without a
// module to `warnings`. A missing root adds nothing; only a root that cannot be listed fails. The
// folders this program keeps for itself there (core/files/private_names.h) are passed over.
Result<void> scan_kenshi_mod_root(const std::filesystem::path& root, ModSource source, std::size_t depth_limit,
                                  std::vector<InstalledMod>& mods, std::vector<Diagnostic>& warnings);

// The .mod files in `folder` and in its sub-folders down to `depth_limit` levels below it, sorted
// component by component by bytes. Never fails: what cannot be listed is skipped.
std::vector<std::filesystem::path> collect_mod_files(const std::filesystem::path& folder, std::size_t depth_limit);

// File names of the declared extension paths, ASCII-lower-cased. Both "/" and "\" separate folders,
// as the paths are written for Windows.
std::set<std::string> declared_native_file_names(const std::vector<NativeExtension>& extensions);

}  // namespace tallowbox
