/*
 * Connects the page's two Valheim installation commands to the discovery and inspection functions,
 * adding the profiles folder from storage to each call.
 */
#include "discovery/valheim_discovery_commands.h"

#include "core/text/unicode.h"
#include "discovery/valheim_discovery.h"
#include "discovery/valheim_inspection.h"
#include "discovery/valheim_records_json.h"

namespace tallowbox {

Result<std::vector<ValheimInstallationInspection>> discover_valheim_installations_command(AppStorage& storage) {
    return discover_valheim_installations(storage.valheim_profiles_dir);
}

Result<ValheimInstallationInspection> inspect_valheim_installation_command(AppStorage& storage,
                                                                           const std::string& path) {
    // Stops a blank path before it reaches the inspection, so the user is asked to choose a
    // folder.
    if (is_blank(path)) return command_error("INVALID_INSTALLATION", "Choose a Valheim installation folder.");
    return inspect_valheim_folder(path, InstallationSource::kManual, "manual-selection", storage.valheim_profiles_dir);
}

std::vector<ipc::CommandRow> valheim_discovery_commands() {
    // The braces after a name hold its argument keys; discovery takes all it needs from storage
    // and so has none.
    return {
        ipc::sync_command<&discover_valheim_installations_command>("discover_valheim_installations"),
        ipc::sync_command<&inspect_valheim_installation_command>("inspect_valheim_installation", {"path"}),
    };
}

}  // namespace tallowbox
