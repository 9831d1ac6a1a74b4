#pragma once
// What sign-in keeps between its commands: the session file and the one attempt under way.
// Lock order: desktop_auth_login_slot, then the pending attempt's own result slot.

#include <filesystem>
#include <memory>

#include "core/poison_lock.h"
#include "core/stoppable_threads.h"

namespace tallowbox {

struct PendingDesktopAuthLogin;

// Sign-in's storage part (ipc/storage_parts.h).
struct AuthState {
    std::filesystem::path auth_session_file;
    PoisonLock<std::shared_ptr<PendingDesktopAuthLogin>> desktop_auth_login_slot;
    // The listener threads of the attempts, cancelled and joined when the storage goes.
    StoppableThreads desktop_auth_listeners;
};

}  // namespace tallowbox
