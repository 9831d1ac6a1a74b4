#pragma once
// Play for Kenshi makes the one shared game folder match the chosen profile: it backs up the two
// files it changes into a time-stamped folder, copies the profile's mods.cfg over data/mods.cfg,
// switches RE_Kenshi on or off in Plugins_x64.cfg and records what it applied. Nothing is rolled
// back: a step's effect stays when a later step fails, and the record is written last.

#include <filesystem>
#include <optional>
#include <string>

#include "core/result.h"

namespace tallowbox::kenshi {

struct KenshiPlayPreparation {
    std::string backup_path;            // display path of this Play's backup folder
    std::string profile_mods_cfg_path;  // display path
    std::optional<std::string> previous_profile_id;
    std::optional<std::string> previous_profile_name;
    bool mods_cfg_seeded = false;
    bool mods_cfg_applied = false;
    bool switched_from_other_profile = false;
    bool operator==(const KenshiPlayPreparation&) const = default;
};

Result<KenshiPlayPreparation> apply_kenshi_profile_for_play(const std::filesystem::path& installation_path,
                                                            const std::filesystem::path& backups_dir,
                                                            const std::filesystem::path& profiles_dir,
                                                            const std::string& profile_id,
                                                            const std::string& profile_name, bool enable_re_kenshi);

// A new folder <backups>/<UTC time as %Y%m%dT%H%M%SZ>; when a Play of the same second already
// made that one, "-2", "-3" ... is added, so an earlier backup is never overwritten.
Result<std::filesystem::path> create_backup_folder(const std::filesystem::path& backups_dir);

// Copies `source` to `target` (in a new backup folder) when it is a file; does nothing when it is
// not. The copy is made under a temporary name beside `target`, synced, then renamed, so `target`
// holds the whole file or nothing.
Result<void> backup_kenshi_config(const std::filesystem::path& source, const std::filesystem::path& target);

// Copies the profile's mods.cfg byte for byte over the game's data/mods.cfg.
Result<void> write_live_mods_cfg(const std::filesystem::path& installation_path,
                                 const std::filesystem::path& profile_mods_cfg);

}  // namespace tallowbox::kenshi
