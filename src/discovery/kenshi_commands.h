#pragma once
// Bodies of the Kenshi installation commands of the page.

#include <string>
#include <vector>

#include "core/result.h"
#include "discovery/inspection_records.h"

namespace tallowbox {

// discover_kenshi_installations: never fails.
Result<std::vector<KenshiInstallationInspection>> discover_kenshi_installations_command();

// inspect_kenshi_installation: a folder the user chose; a blank path is refused, any other is used
// exactly as given.
Result<KenshiInstallationInspection> inspect_kenshi_installation_command(const std::string& path);

}  // namespace tallowbox
