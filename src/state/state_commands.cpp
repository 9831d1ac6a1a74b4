#include "state/state_commands.h"

#include "state/state_file.h"

namespace tallowbox {

std::vector<ipc::CommandRow> state_commands() {
    return {
        ipc::sync_command<&load_state>("load_state"),
        ipc::sync_command<&save_state>("save_state", {"json"}),
    };
}

}  // namespace tallowbox
