#pragma once
// What the state store keeps between its commands: its file and what it knows of it.

#include <filesystem>
#include <optional>
#include <string>

#include "core/poison_lock.h"

namespace tallowbox {

struct StateMemory {
    bool loaded = false;
    // The file's bytes as this process last loaded or saved them: bytes that passed the checks.
    std::optional<std::string> known_text;
};

// The state store's storage part (ipc/storage_parts.h). state_lock is always taken alone.
struct StateStorage {
    std::filesystem::path state_file;
    PoisonLock<StateMemory> state_lock;
};

}  // namespace tallowbox
