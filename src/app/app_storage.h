#pragma once
// AppStorage: every subsystem's storage part (its folders and the few pieces of state that live
// between commands, each behind its own lock), owned here at the composition root and lent to the
// dispatcher by part (ipc/storage_parts.h), so no layer below knows the whole. The whole is lent
// too, to the commands of this folder that hand a profile to its game's own handling
// (app/game_profile_commands.h). Lock orders are each part's own; no command takes locks of two
// parts.

#include <filesystem>
#include <memory>

#include "auth/auth_state.h"
#include "ipc/storage_parts.h"
#include "kenshi/kenshi_storage.h"
#include "kenshi/re_kenshi/re_kenshi_storage.h"
#include "platform/data_folder_lock.h"
#include "state/state_storage.h"
#include "valheim/valheim_storage.h"

namespace tallowbox {

struct AppStorage {
    StateStorage state;
    AuthState auth;
    kenshi::ReKenshiStorage re_kenshi;
    valheim::ValheimStorage valheim;
    kenshi::KenshiStorage kenshi;
    // Held from app_setup on for as long as this storage lives: this process is the folder's one writer.
    platform::DataFolderLock writer_lock;
};

// Derives every path from the data folder; creates nothing.
std::unique_ptr<AppStorage> make_app_storage(const std::filesystem::path& data_dir);

// Every part of `storage`, for the dispatcher; `storage` must outlive it.
ipc::StorageParts storage_parts(AppStorage& storage);

}  // namespace tallowbox
