#pragma once
// The commands the page calls for a profile of any game, naming the game: each game's own
// handling is one row of a table here, where every game is known.

#include <string>
#include <vector>

#include "app/app_storage.h"
#include "core/result.h"
#include "ipc/command_row.h"
#include "json/codec.h"

namespace tallowbox {

struct ProfileDeleteResult {
    bool removed_folder = false;
};

constexpr auto json_record(json::Is<ProfileDeleteResult>) {
    return json::record<ProfileDeleteResult>("ProfileDeleteResult", json::UnknownKeys::Ignore,
                                             json::field("removedFolder", &ProfileDeleteResult::removed_folder));
}

// The game's own deletion of the profile; a game id that names no game, compared exactly, is
// refused with INVALID_PROFILE.
Result<ProfileDeleteResult> delete_game_profile(AppStorage& storage, const std::string& game_id,
                                                const std::string& profile_id);

std::vector<ipc::CommandRow> game_profile_commands();

}  // namespace tallowbox
