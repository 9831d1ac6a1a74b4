/*
 * Builds the table that ties each command name a caller may send to the C++ function that answers
 * it, with the names of the arguments that function needs. Three kinds of row appear: plain
 * synchronous ones, one asynchronous row that carries the error to answer when its task stops
 * unexpectedly, and one that waits for the Valheim session slot.
 */
#include "valheim/pack_commands.h"

#include "valheim/catalog_install.h"
#include "valheim/pack_import.h"
#include "valheim/pack_install.h"
#include "valheim/pack_library.h"
#include "valheim/pack_manifest.h"
#include "valheim/profile_actions.h"
#include "valheim/profile_delete.h"
#include "valheim/profile_workspace.h"
#include "valheim/session/valheim_session.h"

namespace tallowbox {

std::vector<ipc::CommandRow> valheim_pack_commands() {
    using namespace valheim;
    // The argument names stand in the order of the handler's own parameters, and the storage a
    // handler takes first is not among them. install_valheim_pack takes pack_id, then profile_id;
    // both are strings, so swapping the names here would still compile.
    return {
        ipc::sync_command<&list_valheim_packs>("list_valheim_packs"),
        ipc::sync_command<&import_valheim_pack>("import_valheim_pack", {"sourcePath", "name"}),
        ipc::async_blocking_command<&prepare_valheim_profile>(
            "prepare_valheim_profile", {"profileId"},
            {"RUNTIME_DOWNLOAD", "The BepInEx install task stopped unexpectedly."}),
        ipc::sync_command<&valheim_profile_has_bepinex>("valheim_profile_has_bepinex", {"profileId"}),
        ipc::sync_command<&write_valheim_profile_art>("write_valheim_profile_art", {"profileId", "pngBytes"}),
        ipc::sync_command<&read_valheim_profile_art>("read_valheim_profile_art", {"profileId"}),
        ipc::sync_command<&list_valheim_profile_plugins>("list_valheim_profile_plugins", {"profileId"}),
        ipc::sync_command<&open_valheim_profile_folder>("open_valheim_profile_folder", {"profileId"}),
        // Asks the live-session guard, which takes the Valheim session slot.
        ipc::waits_for(kValheimSessionSlot,
                       ipc::sync_command<&delete_game_profile>("delete_game_profile", {"gameId", "profileId"})),
        ipc::sync_command<&install_valheim_pack>("install_valheim_pack", {"packId", "profileId"}),
        ipc::sync_command<&install_valheim_catalog_release>(
            "install_valheim_catalog_release",
            {"profileId", "downloadUrl", "contentSha256", "sizeBytes", "packageSlug"}),
    };
}

}  // namespace tallowbox
