#pragma once
// What Valheim keeps between its commands: its folders and its one live session.
// Lock order: session_slot, then process_usage_sampler, then the Valheim process table.

#include <filesystem>
#include <memory>

#include "core/poison_lock.h"
#include "valheim/bepinex/bepinex_fetches.h"

namespace tallowbox {

struct ValheimSession;
class ProcessUsageSampler;

}  // namespace tallowbox

namespace tallowbox::valheim {

using ValheimSessionSlot = PoisonLock<std::shared_ptr<ValheimSession>, OnThrow::kKeep>;
using ProcessUsageSlot = PoisonLock<std::shared_ptr<ProcessUsageSampler>, OnThrow::kReset>;

// Valheim's storage part (ipc/storage_parts.h); the commands' adapters hand each module the
// folders and slots it needs.
struct ValheimStorage {
    std::filesystem::path profiles_dir;
    std::filesystem::path packs_dir;
    std::filesystem::path bepinex_cache_dir;
    // What the cache's last fetch left for the preparations that waited for it.
    BepinexFetches bepinex_fetches;
    // Changes only by a whole new record (or none), so a command that fails by an exception while
    // holding it leaves it usable for the rest of the run.
    ValheimSessionSlot session_slot;
    // Empty until the first sample is taken; after a failed sample it starts afresh.
    ProcessUsageSlot process_usage_sampler;
};

}  // namespace tallowbox::valheim
