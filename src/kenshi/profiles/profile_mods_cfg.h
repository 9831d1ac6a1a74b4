#pragma once
// A Kenshi profile's own load order: the file "mods.cfg" in <profiles>/<profileId>. Play copies it
// over the game's data/mods.cfg; everything else that changes a profile's load order goes through
// here. A command that rewrites the order from the file's own text replaces only the file it read
// (kenshi/profiles/profile_order_change.h); a sync from the game, and the first copy of it into a
// profile that has none, set the file whole. Nothing here deletes a profile's file or folder.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/result.h"
#include "json/codec.h"

namespace tallowbox::kenshi {

struct KenshiProfileModsCfg {
    std::string profile_id;
    std::string path;  // display path of the profile mods.cfg
    bool exists = false;
    std::uint64_t entry_count = 0;
    std::string text;  // the file as read; "" when it does not exist
    bool operator==(const KenshiProfileModsCfg&) const = default;
};

struct KenshiModsAppendResult {
    std::string profile_id;
    std::vector<std::string> added_modules;
    std::vector<std::string> already_present;
    KenshiProfileModsCfg mods_cfg;
    bool operator==(const KenshiModsAppendResult&) const = default;
};

constexpr auto json_record(json::Is<KenshiProfileModsCfg>) {
    using json::field;
    using R = KenshiProfileModsCfg;
    return json::record<R>("KenshiProfileModsCfg", json::UnknownKeys::Ignore, field("profileId", &R::profile_id),
                           field("path", &R::path), field("exists", &R::exists), field("entryCount", &R::entry_count),
                           field("text", &R::text));
}

constexpr auto json_record(json::Is<KenshiModsAppendResult>) {
    using json::field;
    using R = KenshiModsAppendResult;
    return json::record<R>("KenshiModsAppendResult", json::UnknownKeys::Ignore, field("profileId", &R::profile_id),
                           field("addedModules", &R::added_modules), field("alreadyPresent", &R::already_present),
                           field("modsCfg", &R::mods_cfg));
}

// <profiles>/<profileId>/mods.cfg; INVALID_PROFILE for an id that is not a profile id
// (core/text/folder_name_id.h), before any file is touched.
Result<std::filesystem::path> profile_mods_cfg_path(const std::filesystem::path& profiles_dir,
                                                    const std::string& profile_id);

// Never creates anything; a missing file (or a folder of that name) reads as not existing.
Result<KenshiProfileModsCfg> read_kenshi_profile_mods_cfg(const std::filesystem::path& profiles_dir,
                                                          const std::string& profile_id);

// read_kenshi_profile_mods_cfg for a caller that already has the profile's file from
// profile_mods_cfg_path. The text is the file's bytes as read, once.
Result<KenshiProfileModsCfg> read_profile_mods_cfg_file(const std::string& profile_id,
                                                        const std::filesystem::path& mods_cfg);

// The profile's file as a change has just written it, `text` being its bytes: a change answers with
// it rather than reading the file again, since a read that a failing disk fails then would answer a
// change that was made as one that failed.
KenshiProfileModsCfg profile_mods_cfg_as_written(const std::string& profile_id, const std::filesystem::path& mods_cfg,
                                                 std::string text);

// Seeds a missing profile mods.cfg from the game's data/mods.cfg (byte for byte) or as an empty
// file; true when this call created it. The installation is not checked here.
Result<bool> ensure_profile_mods_cfg(const std::filesystem::path& profiles_dir, const std::string& profile_id,
                                     const std::filesystem::path& installation_path);

// ensure_profile_mods_cfg for a caller that already has the profile's file from
// profile_mods_cfg_path.
Result<bool> ensure_profile_mods_cfg_file(const std::filesystem::path& mods_cfg,
                                          const std::filesystem::path& installation_path);

// Makes the profile file a byte copy of the game's data/mods.cfg, or empty without one.
Result<KenshiProfileModsCfg> sync_profile_mods_cfg(const std::filesystem::path& profiles_dir,
                                                   const std::string& profile_id,
                                                   const std::filesystem::path& installation_path);

// The whole order of modules at once; the file's lines that name no module (comments) stay where
// they stood among them (mods_cfg_with_modules). An empty list leaves only those lines.
Result<KenshiProfileModsCfg> replace_profile_load_order(const std::filesystem::path& profiles_dir,
                                                        const std::string& profile_id,
                                                        const std::vector<std::string>& modules);

// A load order with modules added at its end: the trimmed lines of an order's text, then each
// module none of them names (ASCII case ignored).
struct AppendedOrder {
    std::vector<std::string> lines;
    std::vector<std::string> added;
    std::vector<std::string> already_present;
};

// `modules` normalized (normalize_module_names); MOD_MODULE_MISSING when none is left.
Result<std::vector<std::string>> modules_to_append(const std::vector<std::string>& modules);

// `names` (from modules_to_append) appended to the trimmed lines of `text`.
AppendedOrder append_to_order(std::string_view text, const std::vector<std::string>& names);

// The order an append starts from without writing anything: the profile's mods.cfg when it has one,
// else the game's data/mods.cfg, else nothing.
Result<std::string> profile_order_base(const std::filesystem::path& mods_cfg,
                                       const std::filesystem::path& installation_path);

// Adds the modules not yet listed at the end, seeding the file from the game first.
Result<KenshiModsAppendResult> append_profile_modules(const std::filesystem::path& profiles_dir,
                                                      const std::string& profile_id,
                                                      const std::filesystem::path& installation_path,
                                                      const std::vector<std::string>& modules);

// INSTALL_INVALID unless <installation>/kenshi_x64.exe is a file.
Result<void> validate_kenshi_install(const std::filesystem::path& installation_path);

}  // namespace tallowbox::kenshi
