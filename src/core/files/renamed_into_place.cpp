/*
 * Both functions build the content under a temporary name in the destination's own folder, because
 * a rename can only replace a name in one step within one file system. A guard holds that name
 * until the rename succeeds, so an early return after it is set removes the temporary file.
 */
#include "core/files/renamed_into_place.h"

#include <sys/stat.h>

#include "core/files/file_steps.h"
#include "core/files/fs_error.h"
#include "core/files/new_names.h"

namespace tallowbox {

namespace fs = std::filesystem;

Result<void, std::error_code> write_file_renamed_into_place(const fs::path& file, std::string_view bytes,
                                                            mode_t permissions) {
    const auto folder = file.parent_path();
    // A bare name such as "a.txt" has an empty parent path, so "." stands in for it.
    auto temporary = create_temporary_file(folder.empty() ? fs::path(".") : folder, permissions);
    if (!temporary) return fail(temporary.error());
    TemporaryGuard guard(temporary->path());
    // The umask cuts a mode given at creation (0664 under 022 becomes 0644); fchmod sets the bits
    // exactly.
    if (::fchmod(temporary->descriptor(), permissions) != 0) return fail(last_error());
    if (auto written = temporary->write_all(bytes); !written) return written;
    // Closing can still report a failed write, so it comes before the rename, while the old file
    // stands.
    if (auto closed = temporary->close(); !closed) return closed;
    if (auto renamed = rename_path(guard.path(), file); !renamed) return renamed;
    guard.keep();
    return {};
}

Result<void, std::error_code> copy_file_renamed_into_place(const fs::path& from, const fs::path& to,
                                                           mode_t permissions) {
    const auto folder = to.parent_path();
    auto copy = copy_to_temporary_file(from, folder.empty() ? fs::path(".") : folder);
    if (!copy) return fail(copy.error());
    TemporaryGuard guard(*copy);
    // The copy took `from`'s bits; set before the rename, so the name never shows them.
    if (::chmod(copy->c_str(), permissions) != 0) return fail(last_error());
    if (auto renamed = rename_path(*copy, to); !renamed) return renamed;
    // The rename used up the temporary name, so the guard lets go of it.
    guard.keep();
    return {};
}

}  // namespace tallowbox
