#pragma once
// Deleting a game profile: a Valheim profile loses its whole workspace folder unless its live
// session runs; a Kenshi profile keeps its folder.

#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.h"
#include "valheim/valheim_storage.h"
#include "json/codec.h"

namespace tallowbox::valheim {

struct ProfileDeleteResult {
    bool removed_folder = false;
};

constexpr auto json_record(json::Is<ProfileDeleteResult>) {
    return json::record<ProfileDeleteResult>("ProfileDeleteResult", json::UnknownKeys::Ignore,
                                             json::field("removedFolder", &ProfileDeleteResult::removed_folder));
}

Result<ProfileDeleteResult> delete_profile_folder(const std::filesystem::path& profiles_dir,
                                                  std::string_view profile_id);

Result<ProfileDeleteResult> delete_game_profile(const std::filesystem::path& profiles_dir,
                                                ValheimSessionSlot& session_slot, const std::string& game_id,
                                                const std::string& profile_id);

}  // namespace tallowbox::valheim
