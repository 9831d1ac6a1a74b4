#pragma once
// The Valheim installation commands of the page: their bodies and their rows.

#include <string>
#include <vector>

#include "core/result.h"
#include "core/storage.h"
#include "discovery/valheim_records.h"
#include "ipc/command_row.h"

namespace tallowbox {

// discover_valheim_installations: never fails.
Result<std::vector<ValheimInstallationInspection>> discover_valheim_installations_command(AppStorage& storage);

// inspect_valheim_installation: a folder the user chose; the path is used exactly as given.
Result<ValheimInstallationInspection> inspect_valheim_installation_command(AppStorage& storage,
                                                                           const std::string& path);

std::vector<ipc::CommandRow> valheim_discovery_commands();

}  // namespace tallowbox
