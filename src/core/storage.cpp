/*
 * Joins fixed names onto the data folder: with /d, the state file becomes /d/state-v1.json. Locks
 * and slots keep their default, empty state.
 */
#include "core/storage.h"

namespace tallowbox {

std::unique_ptr<AppStorage> make_app_storage(const std::filesystem::path& data_dir) {
    // AppStorage holds mutexes and so cannot be copied or moved; it is handed on by pointer.
    auto storage = std::make_unique<AppStorage>();
    // Changing any of these names leaves data already stored under the old one unfound.
    storage->state_file = data_dir / "state-v1.json";
    storage->snapshots_dir = data_dir / "snapshots" / "kenshi";
    storage->re_kenshi_cache_dir = data_dir / "runtime-cache" / "re-kenshi";
    storage->bepinex_cache_dir = data_dir / "runtime-cache" / "bepinex";
    storage->test_lab_dir = data_dir / "test-lab" / "kenshi";
    storage->valheim_packs_dir = data_dir / "packs" / "valheim";
    storage->valheim_profiles_dir = data_dir / "profiles" / "valheim";
    storage->kenshi_backups_dir = data_dir / "backups" / "kenshi";
    storage->kenshi_profiles_dir = data_dir / "profiles" / "kenshi";
    storage->auth_state.auth_session_file = data_dir / "auth-session-v1.json";
    return storage;
}

}  // namespace tallowbox
