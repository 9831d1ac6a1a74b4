#pragma once
// The one-time preparation before the first command: the data and log folders and AppStorage.

#include <functional>
#include <memory>
#include <string>

#include "core/result.h"
#include "app/app_storage.h"
#include "platform/path_resolver.h"

namespace tallowbox {

struct SetupHooks {
    // Called before the milestone line once the folders exist (the log starts here).
    std::function<void(const std::filesystem::path& log_dir)> start_logging;
    // Asks a live session window left from before to close; its outcome is ignored.
    std::function<void()> close_leftover_session_window;
};

// Sets how the allocator keeps large blocks (core/allocator_tuning.h), creates the data folder and
// takes its lock (platform/data_folder_lock.h: while another copy holds it, setup fails here and
// has changed nothing), creates the log folder (nothing below them), builds AppStorage holding the
// lock, runs the hooks, finishes or undoes the Kenshi mod changes a kill interrupted
// (kenshi/mods/mods_change.h), removes the temporary files that interrupted atomic replacements
// left from before this start and logs "tallowbox desktop milestone 2 started". The error text is
// what start-up prints after "Failed to setup app: ".
Result<std::unique_ptr<AppStorage>, std::string> app_setup(const platform::PathResolver& resolver,
                                                           const SetupHooks& hooks);

}  // namespace tallowbox
