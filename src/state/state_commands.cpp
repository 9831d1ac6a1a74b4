#include "state/state_commands.h"

#include "ipc/request_limit.h"
#include "state/state_file.h"

namespace tallowbox {

// The largest text save_state takes still reaches it on every road, quoted, to be refused by size
// with STATE_SIZE rather than as a request too long.
static_assert(2 * kStateSizeLimit + 1024 * 1024 <= ipc::kRequestLimit);

std::vector<ipc::CommandRow> state_commands() {
    return {
        ipc::sync_command<&load_state>("load_state"),
        ipc::sync_command<&save_state>("save_state", {"json"}),
    };
}

}  // namespace tallowbox
