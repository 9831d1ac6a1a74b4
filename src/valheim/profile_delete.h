#pragma once
// Deleting a game profile: a Valheim profile loses its whole workspace folder unless its live
// session runs; a Kenshi profile keeps its folder.

#include <filesystem>
#include <string_view>

#include "core/result.h"
#include "core/storage.h"

namespace tallowbox::valheim {

struct ProfileDeleteResult {
    bool removed_folder = false;
};

Result<ProfileDeleteResult> delete_profile_folder(const std::filesystem::path& profiles_dir,
                                                  std::string_view profile_id);

Result<ProfileDeleteResult> delete_game_profile(AppStorage& storage, std::string_view game_id,
                                                std::string_view profile_id);

}  // namespace tallowbox::valheim
