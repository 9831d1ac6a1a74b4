#pragma once
// AppStorage: the one shared storage object every command with `storage` receives. It holds every
// data path and the few pieces of state that live between commands, each behind its own lock.
// Lock orders: valheim_session_slot, then process_usage_sampler, then the Valheim process table;
// kenshi_session_slot, then the Kenshi process table; desktop_auth_login_slot, then the pending
// attempt's own result slot. state_lock is always taken alone.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/poison_lock.h"
#include "core/stoppable_threads.h"

namespace tallowbox {

// Owned by the subsystems that fill them.
struct PendingDesktopAuthLogin;
struct ValheimSession;
struct KenshiSession;
class ProcessUsageSampler;

struct AuthState {
    std::filesystem::path auth_session_file;
    PoisonLock<std::shared_ptr<PendingDesktopAuthLogin>> desktop_auth_login_slot;
    // The listener threads of the attempts, cancelled and joined when the storage goes.
    StoppableThreads desktop_auth_listeners;
};

// What the state store keeps between its commands.
struct StateMemory {
    bool loaded = false;
    // The file's bytes as this process last loaded or saved them: bytes that passed the checks.
    std::optional<std::string> known_text;
};

struct AppStorage {
    std::filesystem::path state_file;
    std::filesystem::path snapshots_dir;
    std::filesystem::path re_kenshi_cache_dir;
    std::filesystem::path bepinex_cache_dir;
    std::filesystem::path test_lab_dir;
    std::filesystem::path valheim_packs_dir;
    std::filesystem::path valheim_profiles_dir;
    std::filesystem::path kenshi_backups_dir;
    std::filesystem::path kenshi_profiles_dir;
    AuthState auth_state;
    // A session slot only ever changes by a whole new record (or none), so a command that fails
    // by an exception while holding it leaves it usable for the rest of the run.
    PoisonLock<std::shared_ptr<ValheimSession>, OnThrow::kKeep> valheim_session_slot;
    PoisonLock<std::shared_ptr<KenshiSession>, OnThrow::kKeep> kenshi_session_slot;
    // Empty until the first sample is taken; after a failed sample it starts afresh.
    PoisonLock<std::shared_ptr<ProcessUsageSampler>, OnThrow::kReset> process_usage_sampler;
    PoisonLock<StateMemory> state_lock;
};

// Where Kenshi mod replaces under way are recorded until they are finished or undone, beside the
// backups of the folders they replace.
inline std::filesystem::path kenshi_mod_swaps_dir(const std::filesystem::path& kenshi_backups_dir) {
    return kenshi_backups_dir / ".mod-swaps";
}

// Derives every path from the data folder; creates nothing.
std::unique_ptr<AppStorage> make_app_storage(const std::filesystem::path& data_dir);

}  // namespace tallowbox
