/*
 * Binds two page command names to functions that hand the work to the discovery code and return
 * its Result unchanged; only the inspection has an argument to check first.
 */
#include "kenshi/kenshi_discovery_commands.h"

#include "core/text/unicode.h"
#include "kenshi/discovery/kenshi_records_json.h"
#include "kenshi/discovery/kenshi_discovery.h"
#include "kenshi/discovery/kenshi_inspection.h"

namespace tallowbox {

Result<std::vector<KenshiInstallationInspection>> discover_kenshi_installations_command() {
    return discover_kenshi_installations();
}

Result<KenshiInstallationInspection> inspect_kenshi_installation_command(const std::string& path) {
    if (is_blank(path)) return command_error(kNoKenshiFolderChosen);
    return inspect_kenshi_folder(path, InstallationSource::kManual, "manual-selection");
}

std::vector<ipc::CommandRow> kenshi_discovery_commands() {
    // The quoted "path" names the one argument the inspection takes; discovery takes none, so its
    // row lists none.
    return {
        ipc::sync_command<&discover_kenshi_installations_command>("discover_kenshi_installations"),
        ipc::sync_command<&inspect_kenshi_installation_command>("inspect_kenshi_installation", {"path"}),
    };
}

}  // namespace tallowbox
