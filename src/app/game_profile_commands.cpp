#include "app/game_profile_commands.h"

#include <string_view>

#include "kenshi/kenshi_slots.h"
#include "kenshi/profiles/profile_delete.h"
#include "valheim/profiles/profile_delete.h"
#include "valheim/profiles/profile_workspace.h"
#include "valheim/session/valheim_session.h"

namespace tallowbox {
namespace {

// How one game deletes one of its profiles: whether a folder was removed, and the slots of that
// game the deletion waits for, named from the call's arguments in the order taken.
struct GameProfileDelete {
    std::string_view game_id;
    Result<bool> (*remove)(AppStorage& storage, const std::string& profile_id);
    ipc::SlotNames (*slots)(const ipc::Payload& args);
};

constexpr GameProfileDelete kProfileDeletes[] = {
    // Waits for whatever else writes the profile (an install is never cut short), then asks its
    // live-session guard, which takes the Valheim session slot.
    {"valheim",
     [](AppStorage& storage, const std::string& profile_id) {
         return valheim::delete_valheim_profile(storage.valheim.profiles_dir, storage.valheim.session_slot, profile_id);
     },
     [](const ipc::Payload& args) {
         return ipc::SlotNames{ipc::slot_of(valheim::kValheimProfileSlot, ipc::text_arg_or_empty(args, "profileId")),
                               std::string(kValheimSessionSlot)};
     }},
    // Removes nothing, but answers only once whatever else writes the profile is done.
    {"kenshi", [](AppStorage&, const std::string&) { return kenshi::delete_kenshi_profile(); }, &kenshi::profile_slots},
};

const GameProfileDelete* profile_delete_of(std::string_view game_id) {
    for (const auto& game : kProfileDeletes) {
        if (game.game_id == game_id) return &game;
    }
    return nullptr;
}

// Only the named game's slots: a Kenshi profile's deletion never waits behind a Valheim launch.
ipc::SlotNames delete_game_profile_slots(const ipc::Payload& args) {
    const auto* game = profile_delete_of(ipc::text_arg_or_empty(args, "gameId"));
    return game ? game->slots(args) : ipc::SlotNames{};
}

}  // namespace

Result<ProfileDeleteResult> delete_game_profile(AppStorage& storage, const std::string& game_id,
                                                const std::string& profile_id) {
    const auto* game = profile_delete_of(game_id);
    if (!game) {
        return command_error("INVALID_PROFILE", "Only Valheim and Kenshi profiles can be deleted in this build.");
    }
    auto removed = game->remove(storage, profile_id);
    if (!removed) return std::move(removed).error();
    return ProfileDeleteResult{*removed};
}

std::vector<ipc::CommandRow> game_profile_commands() {
    return {
        ipc::waits_as(&delete_game_profile_slots,
                      ipc::sync_command<&delete_game_profile>("delete_game_profile", {"gameId", "profileId"})),
    };
}

}  // namespace tallowbox
