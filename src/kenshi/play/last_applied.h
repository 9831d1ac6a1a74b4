#pragma once
// last-applied.json in the Kenshi backups folder: what the last successful Play preparation put
// into the game folder. The shared install status reads it to tell which profile the game shows.
// Written pretty, keys in field order, through a temporary file renamed over it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/result.h"
#include "json/codec.h"

namespace tallowbox::kenshi {

struct LastAppliedProfile {
    std::string profile_id;
    std::string profile_name;
    bool re_kenshi_enabled = false;
    std::string applied_at;         // RFC 3339 UTC with "+00:00"
    std::string backup_path;        // display path of the Play's backup folder
    std::string installation_path;  // display path
    std::uint64_t mods_cfg_entry_count = 0;
    bool operator==(const LastAppliedProfile&) const = default;
};

constexpr auto json_record(json::Is<LastAppliedProfile>) {
    using json::field;
    using R = LastAppliedProfile;
    return json::record<R>("LastAppliedProfile", json::UnknownKeys::Ignore, field("profileId", &R::profile_id),
                           field("profileName", &R::profile_name), field("reKenshiEnabled", &R::re_kenshi_enabled),
                           field("appliedAt", &R::applied_at), field("backupPath", &R::backup_path),
                           field("installationPath", &R::installation_path),
                           field("modsCfgEntryCount", &R::mods_cfg_entry_count));
}

std::filesystem::path last_applied_file(const std::filesystem::path& backups_dir);

// None when there is no record or it cannot be understood; STATE_READ only when the file exists
// and cannot be read as UTF-8 text.
Result<std::optional<LastAppliedProfile>> read_last_applied_record(const std::filesystem::path& backups_dir);

Result<void> write_last_applied_record(const std::filesystem::path& backups_dir, const LastAppliedProfile& record);

}  // namespace tallowbox::kenshi
