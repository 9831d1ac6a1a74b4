#pragma once
// Play for Kenshi makes the one shared game folder match the chosen profile: it backs up the two
// files it changes into a time-stamped folder, copies the profile's mods.cfg over data/mods.cfg,
// switches RE_Kenshi on or off in Plugins_x64.cfg and records what it applied. The game's files
// and the record change together (core/files/replace_together.h): a failure leaves the game
// folder as it was and keeps no backup, and its answer says so; a kill among the renames leaves a
// journal (kenshi_play_switch_journal) from which the next start puts the old files back where
// the game still holds this Play's (naming each by identity: a file saved there since stays),
// wherever the game folder is then (kenshi/play/interrupted_plays.h). The backup is a new folder
// <backups>/<UTC time as %Y%m%dT%H%M%SZ> ("-2", "-3" ... added when a Play of the same second took
// that name), filled under a private name and given its stamp once whole and named by its identity
// in the journal: a Play undone, by a failure or by the start after a kill, takes its backup away
// once the game's files are back, so only Plays that happened keep one.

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

// The caller has checked the installation (its kenshi_x64.exe is a file); the profile id is checked
// here, before anything is written.
Result<KenshiPlayPreparation> apply_kenshi_profile_for_play(const std::filesystem::path& installation_path,
                                                            const std::filesystem::path& backups_dir,
                                                            const std::filesystem::path& profiles_dir,
                                                            const std::string& profile_id,
                                                            const std::string& profile_name, bool enable_re_kenshi);

// Copies the profile's mods.cfg byte for byte over the game's data/mods.cfg.
Result<void> write_live_mods_cfg(const std::filesystem::path& installation_path,
                                 const std::filesystem::path& profile_mods_cfg);

}  // namespace tallowbox::kenshi
