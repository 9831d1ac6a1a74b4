#pragma once
// The game process, found again by its name "valheim.exe" (ASCII case ignored) in the Valheim
// process table, never through a handle of what was started.

#include <cstdint>
#include <optional>

namespace tallowbox::valheim {

// Whether process `process_id` runs and is valheim.exe.
bool is_valheim_process_alive(std::uint32_t process_id);

// The first valheim.exe, looking at once and then every 500 ms for up to 90 seconds; one that
// ran before the launch counts too. Nothing when the time is up.
std::optional<std::uint32_t> wait_for_valheim_process();

}  // namespace tallowbox::valheim
