/*
 * Connects the page's Valheim installation commands to discovery, inspection and the launch
 * options reader. The bodies add little themselves: they supply the profiles folder, the source
 * and the Steam app id, and the row table binds each body to its command name.
 */
#include "valheim/discovery/valheim_discovery_commands.h"

#include "core/text/unicode.h"
#include "valheim/discovery/valheim_discovery.h"
#include "valheim/discovery/valheim_inspection.h"
#include "valheim/discovery/valheim_records_json.h"
#include "valheim/valheim_steam_app.h"
#include "valheim/session/winhttp_override.h"

namespace tallowbox {

Result<std::vector<ValheimInstallationInspection>> discover_valheim_installations_command(
    valheim::ValheimStorage& storage) {
    return discover_valheim_installations(storage.profiles_dir);
}

Result<ValheimInstallationInspection> inspect_valheim_installation_command(valheim::ValheimStorage& storage,
                                                                           const std::string& path) {
    // Only a blank path is refused here; whether the folder exists is left to the inspection.
    if (is_blank(path)) return command_error("INVALID_INSTALLATION", "Choose a Valheim installation folder.");
    return inspect_valheim_folder(path, InstallationSource::kManual, "manual-selection", storage.profiles_dir);
}

Result<GameLaunchOptions> read_valheim_launch_options_command() {
    return read_game_launch_options(kValheimSteamAppId, kWinhttpOverride);
}

std::vector<ipc::CommandRow> valheim_discovery_commands() {
    // The braces name the arguments the page sends; the storage parameter is not among them.
    return {
        ipc::sync_command<&discover_valheim_installations_command>("discover_valheim_installations"),
        ipc::sync_command<&inspect_valheim_installation_command>("inspect_valheim_installation", {"path"}),
        ipc::sync_command<&read_valheim_launch_options_command>("read_valheim_launch_options"),
    };
}

}  // namespace tallowbox
