#pragma once
// Kenshi's load-order file data/mods.cfg: read into entries without ever rejecting its content,
// then joined with the installed mods once they are known.

#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/result.h"
#include "discovery/inspection_records.h"

namespace tallowbox {

// Reads <installation>/data/mods.cfg. A file that cannot be examined is reported as missing; only a
// file that is too large or cannot be read fails. Entries leave as malformed or unknown; a comment
// line (kenshi/profiles/mods_cfg_text.h) is an entry like any line, but enables no mod.
Result<LoadOrderInspection> inspect_kenshi_load_order(const std::filesystem::path& installation);

// Enables the mods the entries name (first position wins, a repeat adds a diagnostic to the mod)
// and settles each entry that names a module as resolved or unknown. Matching ignores ASCII case.
void resolve_kenshi_load_order(std::vector<LoadOrderEntry>& entries, std::vector<InstalledMod>& mods);

// ASCII-lower-cased module file names of the mods.
std::unordered_set<std::string> installed_module_keys(const std::vector<InstalledMod>& mods);

}  // namespace tallowbox
