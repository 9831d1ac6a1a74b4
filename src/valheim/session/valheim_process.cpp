#include "valheim/session/valheim_process.h"

#include <string_view>

#include "valheim/session/valheim_session.h"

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

bool is_valheim_process_alive(const ValheimSession& session) {
    const platform::FoundProcess game{session.process_id, session.process_start_time};
    return valheim_process_table().is_running(game, kValheimProcessName);
}

bool is_any_valheim_running() { return valheim_process_table().find_first_named(kValheimProcessName).has_value(); }

std::optional<platform::FoundProcess> wait_for_valheim_process() {
    return platform::wait_for_process_named(valheim_process_table(), kValheimProcessName, std::chrono::seconds(90),
                                            std::chrono::milliseconds(500));
}

}  // namespace tallowbox::valheim
