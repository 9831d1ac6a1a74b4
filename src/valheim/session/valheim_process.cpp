#include "valheim/session/valheim_process.h"

#include <string_view>

#include "platform/process_table.h"

namespace tallowbox::valheim {
namespace {

constexpr std::string_view kValheimProcessName = "valheim.exe";

// Shared by the launch's wait and every liveness check; separate from the Kenshi table and from
// the process-usage sampler.
platform::ProcessTable& valheim_process_table() {
    static platform::ProcessTable table;
    return table;
}

}  // namespace

bool is_valheim_process_alive(std::uint32_t process_id) {
    return valheim_process_table().is_running(process_id, kValheimProcessName);
}

std::optional<std::uint32_t> wait_for_valheim_process() {
    auto found = platform::wait_for_process_named(valheim_process_table(), kValheimProcessName,
                                                  std::chrono::seconds(90), std::chrono::milliseconds(500));
    if (!found) return std::nullopt;
    return found->pid;
}

}  // namespace tallowbox::valheim
