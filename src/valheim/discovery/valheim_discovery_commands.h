#pragma once
// The Valheim installation commands of the page: their bodies and their rows.

#include <string>
#include <vector>

#include "core/result.h"
#include "discovery/launch_options.h"
#include "valheim/discovery/valheim_records.h"
#include "ipc/command_row.h"
#include "valheim/valheim_storage.h"

namespace tallowbox {

// discover_valheim_installations: never fails.
Result<std::vector<ValheimInstallationInspection>> discover_valheim_installations_command(
    valheim::ValheimStorage& storage);

// inspect_valheim_installation: a folder the user chose; the path is used exactly as given.
Result<ValheimInstallationInspection> inspect_valheim_installation_command(valheim::ValheimStorage& storage,
                                                                           const std::string& path);

// read_valheim_launch_options: whether Valheim's Steam launch options let Doorstop load under
// Proton; never fails and never writes.
Result<GameLaunchOptions> read_valheim_launch_options_command();

std::vector<ipc::CommandRow> valheim_discovery_commands();

}  // namespace tallowbox
