#pragma once
// What a Kenshi profile view needs to know of the one game folder all profiles share: which
// profile Play last applied to it, and which mod folders in its mods folder the open profile does
// not enable (the game still lists them). Only reads.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "json/codec.h"
#include "kenshi/play/last_applied.h"

namespace tallowbox::kenshi {

// At most this many other mod folders are named.
inline constexpr std::size_t kOtherModFolderNameLimit = 8;

struct KenshiSharedInstallStatus {
    std::optional<LastAppliedProfile> last_applied;
    bool matches_open_profile = false;
    std::uint64_t total_mod_folder_count = 0;
    std::uint64_t other_mod_folder_count = 0;
    std::vector<std::string> other_mod_folder_names;
    bool operator==(const KenshiSharedInstallStatus&) const = default;
};

constexpr auto json_record(json::Is<KenshiSharedInstallStatus>) {
    using json::field;
    using R = KenshiSharedInstallStatus;
    return json::record<R>(
        "KenshiSharedInstallStatus", json::UnknownKeys::Ignore, field("lastApplied", &R::last_applied),
        field("matchesOpenProfile", &R::matches_open_profile), field("totalModFolderCount", &R::total_mod_folder_count),
        field("otherModFolderCount", &R::other_mod_folder_count),
        field("otherModFolderNames", &R::other_mod_folder_names));
}

// A mod folder counts when its name is UTF-8 and not one this program keeps for itself
// (core/files/private_names.h); it is the profile's when one of the ".mod" files
// directly inside it is an entry of the profile's mods.cfg (ASCII case ignored).
Result<KenshiSharedInstallStatus> read_kenshi_shared_install_status(const std::filesystem::path& backups_dir,
                                                                    const std::filesystem::path& profiles_dir,
                                                                    const std::filesystem::path& installation_path,
                                                                    const std::string& profile_id);

}  // namespace tallowbox::kenshi
