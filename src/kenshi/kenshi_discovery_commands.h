#pragma once
// The Kenshi installation commands of the page: their bodies and their rows.

#include <string>
#include <vector>

#include "core/result.h"
#include "kenshi/discovery/kenshi_records.h"
#include "ipc/command_row.h"

namespace tallowbox {

// discover_kenshi_installations: never fails.
Result<std::vector<KenshiInstallationInspection>> discover_kenshi_installations_command();

// inspect_kenshi_installation: a folder the user chose; a blank path is refused, any other is used
// exactly as given.
Result<KenshiInstallationInspection> inspect_kenshi_installation_command(const std::string& path);

std::vector<ipc::CommandRow> kenshi_discovery_commands();

}  // namespace tallowbox
