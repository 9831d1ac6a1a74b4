#include "app/game_profile_commands.h"

#include <string_view>

#include "kenshi/profiles/profile_delete.h"
#include "valheim/profiles/profile_delete.h"
#include "valheim/profiles/profile_workspace.h"
#include "valheim/session/valheim_session.h"

namespace tallowbox {
namespace {

// How one game deletes one of its profiles: whether a folder was removed.
struct GameProfileDelete {
    std::string_view game_id;
    Result<bool> (*remove)(AppStorage& storage, const std::string& profile_id);
};

constexpr GameProfileDelete kProfileDeletes[] = {
    {"valheim",
     [](AppStorage& storage, const std::string& profile_id) {
         return valheim::delete_valheim_profile(storage.valheim.profiles_dir, storage.valheim.session_slot, profile_id);
     }},
    {"kenshi", [](AppStorage&, const std::string&) { return kenshi::delete_kenshi_profile(); }},
};

}  // namespace

Result<ProfileDeleteResult> delete_game_profile(AppStorage& storage, const std::string& game_id,
                                                const std::string& profile_id) {
    for (const auto& game : kProfileDeletes) {
        if (game.game_id != game_id) continue;
        auto removed = game.remove(storage, profile_id);
        if (!removed) return std::move(removed).error();
        return ProfileDeleteResult{*removed};
    }
    return command_error("INVALID_PROFILE", "Only Valheim and Kenshi profiles can be deleted in this build.");
}

std::vector<ipc::CommandRow> game_profile_commands() {
    return {
        // Valheim's deletion waits for whatever else writes the profile (an install is never cut
        // short), then asks its live-session guard, which takes the Valheim session slot.
        ipc::waits_for_each(valheim::kValheimProfileSlot, "profileId",
                            ipc::waits_for(kValheimSessionSlot, ipc::sync_command<&delete_game_profile>(
                                                                    "delete_game_profile", {"gameId", "profileId"}))),
    };
}

}  // namespace tallowbox
