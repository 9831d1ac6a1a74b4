/*
 * Prepares the application at start-up: both folders first, then the storage, then the hooks. The
 * first folder that fails ends the setup with its error text, before any storage or hook exists.
 */
#include "core/app_setup.h"

#include <system_error>

#include "core/files/fs_error.h"
#include "core/logging.h"

namespace tallowbox {
namespace {

Result<void, std::string> create_folder(const std::filesystem::path& folder) {
    // An injected error takes the place of the real call and is reported the same way.
    std::error_code error = injected_fs_error(FsStep::kCreateDir, folder);
    if (!error) std::filesystem::create_directories(folder, error);
    // create_directories reports success for an existing folder, but not for a file in its place.
    if (!error && !std::filesystem::is_directory(folder, error) && !error) {
        error = std::make_error_code(std::errc::file_exists);
    }
    if (error) return fail(error.message() + ": " + folder.string());
    return {};
}

}  // namespace

Result<std::unique_ptr<AppStorage>, std::string> app_setup(const platform::PathResolver& resolver,
                                                           const SetupHooks& hooks) {
    auto data_dir = resolver.app_data_dir();
    if (!data_dir) return fail(data_dir.error());
    if (auto created = create_folder(*data_dir); !created) return fail(created.error());
    auto log_dir = resolver.app_log_dir();
    if (!log_dir) return fail(log_dir.error());
    if (auto created = create_folder(*log_dir); !created) return fail(created.error());

    auto storage = make_app_storage(*data_dir);
    // Logging starts once its folder exists and before the first message below; an empty hook is
    // skipped.
    if (hooks.start_logging) hooks.start_logging(*log_dir);
    if (hooks.close_leftover_session_window) hooks.close_leftover_session_window();
    log::info(log::kMain, "tallowbox desktop milestone 2 started");
    return storage;
}

}  // namespace tallowbox
