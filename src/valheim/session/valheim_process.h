#pragma once
// The game process, found again by its name "valheim.exe" (ASCII case ignored) in the Valheim
// process table, never through a handle of what was started.

#include <optional>

#include "platform/process_table.h"

namespace tallowbox {
struct ValheimSession;
}

namespace tallowbox::valheim {

// Whether the session's game still runs: its process id, its start time and the name valheim.exe
// all match, so another valheim.exe later given the same id is not taken for it.
bool is_valheim_process_alive(const ValheimSession& session);

// Whether any valheim.exe runs now.
bool is_any_valheim_running();

// The first valheim.exe, looking at once and then every 500 ms for up to 90 seconds; one that
// ran before the launch counts too. Nothing when the time is up.
std::optional<platform::FoundProcess> wait_for_valheim_process();

}  // namespace tallowbox::valheim
