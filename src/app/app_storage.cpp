/*
 * Fixes where each subsystem keeps its files below one data folder, then lends that storage out
 * piece by piece.
 */
#include "app/app_storage.h"

namespace tallowbox {

std::unique_ptr<AppStorage> make_app_storage(const std::filesystem::path& data_dir) {
    auto storage = std::make_unique<AppStorage>();
    storage->state.state_file = data_dir / "state-v1.json";
    storage->auth.auth_session_file = data_dir / "auth-session-v1.json";
    storage->re_kenshi.cache_dir = data_dir / "runtime-cache" / "re-kenshi";
    // Start-up also sweeps this folder's parent for interrupted catalog downloads, so the
    // "profiles" level has to stay between it and the data folder.
    storage->valheim.profiles_dir = data_dir / "profiles" / "valheim";
    storage->valheim.packs_dir = data_dir / "packs" / "valheim";
    storage->valheim.bepinex_cache_dir = data_dir / "runtime-cache" / "bepinex";
    storage->kenshi.profiles_dir = data_dir / "profiles" / "kenshi";
    storage->kenshi.backups_dir = data_dir / "backups" / "kenshi";
    storage->kenshi.snapshots_dir = data_dir / "snapshots" / "kenshi";
    return storage;
}

ipc::StorageParts storage_parts(AppStorage& storage) {
    ipc::StorageParts parts;
    // The writer lock is not lent as a part of its own; it is reached only through the whole.
    parts.lend(storage);
    parts.lend(storage.state);
    parts.lend(storage.auth);
    parts.lend(storage.re_kenshi);
    parts.lend(storage.valheim);
    parts.lend(storage.kenshi);
    return parts;
}

}  // namespace tallowbox
