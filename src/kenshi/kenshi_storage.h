#pragma once
// What Kenshi keeps between its commands: its folders and its one live session.
// Lock order: session_slot, then the Kenshi process table.

#include <filesystem>
#include <memory>

#include "core/poison_lock.h"

namespace tallowbox {

struct KenshiSession;

}  // namespace tallowbox

namespace tallowbox::kenshi {

using KenshiSessionSlot = PoisonLock<std::shared_ptr<KenshiSession>, OnThrow::kKeep>;

// Kenshi's storage part (ipc/storage_parts.h); the commands' adapter hands each module the
// folders and slots it needs.
struct KenshiStorage {
    std::filesystem::path profiles_dir;
    std::filesystem::path backups_dir;
    std::filesystem::path snapshots_dir;
    // Changes only by a whole new record (or none), so a command that fails by an exception while
    // holding it leaves it usable for the rest of the run.
    KenshiSessionSlot session_slot;
};

}  // namespace tallowbox::kenshi
