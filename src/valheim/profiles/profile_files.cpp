/*
 * Moves a profile's files whole between disk and memory and turns failures into command errors: a
 * failed read gets one fixed error, while a failed write hands the error of the step that failed,
 * and a folder to name, to write_failed.
 */
#include "valheim/profiles/profile_files.h"

#include "core/files/atomic_write.h"
#include "core/files/disk_full.h"
#include "core/files/file_steps.h"
#include "core/files/private_names.h"
#include "core/files/read_limited.h"

namespace tallowbox::valheim {

Result<std::string> read_profile_file(const std::filesystem::path& file) {
    auto content = read_file(file);
    if (!content) return command_error("FILE_UNREADABLE", "A configuration file could not be read.");
    return std::move(content).value();
}

Result<void> write_profile_file(const std::filesystem::path& file, std::string_view bytes) {
    // The folder the player knows a file of a workspace being built beside the old one by.
    const auto parent = file.parent_path();
    const auto shown = before_private_names(parent);
    // A bare file name has an empty parent path, which leaves no folder to create.
    if (!parent.empty()) {
        if (auto made = create_folders(parent); !made) return write_failed(kConfigFileUnwritable, made.error(), shown);
    }
    if (auto replaced = atomic_replace_by_step(file, bytes); !replaced) {
        return write_failed(kConfigFileUnwritable, replaced.error().error, shown);
    }
    return {};
}

}  // namespace tallowbox::valheim
