#pragma once
// A Kenshi pack is a plain folder of mod folders (directly inside it or inside its "mods"
// sub-folder) with an optional load-order file, mods.cfg or loadorder.txt. Applying it installs
// every mod folder into the game's shared mods folder and replaces the profile's whole load order
// with the pack's order, as one change (kenshi/mods/mods_change.h): every mod folder and the
// load-order file are checked before the first write (two mod folders that would be installed
// under one name, ASCII case ignored, refuse the pack), and a failure or a kill before the change
// is done leaves the mods folder, the profile's order and its backups as they were.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "json/codec.h"
#include "kenshi/mods/mod_folder_install.h"
#include "kenshi/profiles/profile_mods_cfg.h"

namespace tallowbox::kenshi {

struct KenshiPackApplyResult {
    std::string profile_id;
    std::string pack_path;  // display path
    std::vector<KenshiInstalledModFolder> installed;
    std::vector<std::string> load_order;
    std::string load_order_source;  // "mods.cfg", "loadorder.txt" or "discovered"
    std::vector<std::string> missing_modules;
    KenshiProfileModsCfg mods_cfg;
    bool operator==(const KenshiPackApplyResult&) const = default;
};

constexpr auto json_record(json::Is<KenshiPackApplyResult>) {
    using json::field;
    using R = KenshiPackApplyResult;
    return json::record<R>("KenshiPackApplyResult", json::UnknownKeys::Ignore, field("profileId", &R::profile_id),
                           field("packPath", &R::pack_path), field("installed", &R::installed),
                           field("loadOrder", &R::load_order), field("loadOrderSource", &R::load_order_source),
                           field("missingModules", &R::missing_modules), field("modsCfg", &R::mods_cfg));
}

struct PackLoadOrder {
    std::optional<std::vector<std::string>> names;  // the entry lines of the pack's file, if it has one
    std::string source;
};

Result<KenshiPackApplyResult> apply_kenshi_pack_folder(const std::filesystem::path& profiles_dir,
                                                       const std::filesystem::path& backups_dir,
                                                       const std::string& profile_id,
                                                       const std::filesystem::path& installation_path,
                                                       const std::filesystem::path& pack_folder);

// The folders directly inside `folder` that hold modules, other than one named "mods", in
// listing order.
Result<std::vector<std::filesystem::path>> scan_pack_mod_folders(const std::filesystem::path& folder);

// <pack>/mods.cfg, else <pack>/loadorder.txt, else "discovered" without names; comment lines are
// passed over. One of them that is there but not a regular file (a folder, a named pipe), or that
// holds more than a few MiB, far more than any load order, is refused (PACK_SOURCE_INVALID)
// without waiting on it or reading more than that.
Result<PackLoadOrder> read_pack_load_order(const std::filesystem::path& pack_folder);

}  // namespace tallowbox::kenshi
