#include "app/app_setup.h"

#include <system_error>
#include <vector>

#include "core/files/file_steps.h"
#include "core/files/leftover_temporaries.h"
#include "core/logging.h"
#include "valheim/config/config_files.h"

namespace tallowbox {
namespace {

Result<void, std::string> create_folder(const std::filesystem::path& folder) {
    auto made = create_folders(folder);
    if (!made) return fail(made.error().message() + ": " + folder.string());
    return {};
}

// Every folder in which atomic replacements write: the data folder (state and sign-in session files),
// the Kenshi snapshots and each Valheim workspace's configuration folder.
std::vector<std::filesystem::path> atomic_replace_folders(const AppStorage& storage) {
    std::vector<std::filesystem::path> folders = {storage.state_file.parent_path(), storage.snapshots_dir};
    if (storage.auth_state.auth_session_file.parent_path() != folders.front()) {
        folders.push_back(storage.auth_state.auth_session_file.parent_path());
    }
    std::error_code error;
    std::filesystem::directory_iterator it(storage.valheim_profiles_dir, error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        folders.push_back(valheim::plugin_config_folder(it->path()));
    }
    return folders;
}

}  // namespace

Result<std::unique_ptr<AppStorage>, std::string> app_setup(const platform::PathResolver& resolver,
                                                           const SetupHooks& hooks) {
    const auto started = std::filesystem::file_time_type::clock::now();
    auto data_dir = resolver.app_data_dir();
    if (!data_dir) return fail(data_dir.error());
    if (auto created = create_folder(*data_dir); !created) return fail(created.error());
    auto log_dir = resolver.app_log_dir();
    if (!log_dir) return fail(log_dir.error());
    if (auto created = create_folder(*log_dir); !created) return fail(created.error());

    auto storage = make_app_storage(*data_dir);
    if (hooks.start_logging) hooks.start_logging(*log_dir);
    if (hooks.close_leftover_session_window) hooks.close_leftover_session_window();
    // Saves interrupted by a kill leave their temporary files behind; nothing else removes them.
    if (auto removed = remove_leftover_temporaries(atomic_replace_folders(*storage), started)) {
        log::info(log::kMain, "Removed " + std::to_string(removed) + " leftover temporary files");
    }
    log::info(log::kMain, "tallowbox desktop milestone 2 started");
    return storage;
}

}  // namespace tallowbox
