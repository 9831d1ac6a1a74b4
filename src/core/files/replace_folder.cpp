#include "core/files/replace_folder.h"

#include "core/files/file_steps.h"
#include "core/files/new_names.h"

namespace tallowbox {

namespace fs = std::filesystem;

Result<void> replace_folder_whole(const std::filesystem::path& target,
                                  const std::function<Result<void>(const std::filesystem::path&)>& fill,
                                  const ErrorText& replace_failed) {
    const auto parent = target.parent_path();
    if (!create_folders(parent)) return command_error(replace_failed);
    // A level up, so a copy that a kill leaves behind is not among the target's siblings, where a
    // program reading all of them (a mod loader loads every plugin below its plugins folder) finds it.
    const auto above = parent.has_parent_path() ? parent.parent_path() : parent;
    auto holder = create_temporary_folder(above);
    if (!holder) return command_error(replace_failed);
    TemporaryGuard guard(*holder);
    // Inside the private holder, the filled folder gets the usual permissions of a new folder.
    const auto filled = *holder / target.filename();
    if (auto done = fill(filled); !done) return done;
    // The old folder steps aside into the holder rather than being removed first, so a swap that
    // fails puts it back; the guard then removes whichever copy is left in the holder.
    const auto set_aside = *holder / (target.filename().string() + ".old");
    const bool had_target = fs::symlink_status(target).type() != fs::file_type::not_found;
    if (had_target && !rename_path(target, set_aside)) return command_error(replace_failed);
    if (!rename_path(filled, target)) {
        if (had_target) (void)rename_path(set_aside, target);
        return command_error(replace_failed);
    }
    return {};
}

}  // namespace tallowbox
