// The command rows of the application core.

#include "ipc/app_commands.h"
#include "ipc/command_table.h"

namespace tallowbox {

// The bare names become the rows the dispatcher matches by; they must stay unique across every
// subsystem's rows, because CommandTable throws std::logic_error on a duplicate.
std::vector<ipc::CommandRow> core_commands() {
    return {
        ipc::sync_command<&app_info>("app_info"),
        ipc::sync_command<&open_app_folder>("open_app_folder", {"folder"}),
        ipc::sync_command<&list_test_lab_scenarios>("list_test_lab_scenarios"),
        ipc::sync_command<&run_kenshi_test_lab_scenario>("run_kenshi_test_lab_scenario", {"scenarioId"}),
    };
}

}  // namespace tallowbox
