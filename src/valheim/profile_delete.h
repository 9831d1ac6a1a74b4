#pragma once
// Deleting a game profile: a Valheim profile loses its whole workspace folder unless its live
// session runs; a Kenshi profile keeps its folder.

#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.h"
#include "core/storage.h"

namespace tallowbox::valheim {

struct ProfileDeleteResult {
    bool removed_folder = false;
};

std::string to_compact_json(const ProfileDeleteResult& result);

Result<ProfileDeleteResult> delete_profile_folder(const std::filesystem::path& profiles_dir,
                                                  std::string_view profile_id);

Result<ProfileDeleteResult> delete_game_profile(AppStorage& storage, const std::string& game_id,
                                                const std::string& profile_id);

}  // namespace tallowbox::valheim
