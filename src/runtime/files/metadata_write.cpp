/*
 * Makes the parent folder, then replaces the file atomically, and turns a system error from either
 * stage into a failure whose message names the stage.
 */
#include "runtime/files/metadata_write.h"

#include <array>

#include "core/files/atomic_write.h"
#include "core/files/disk_full.h"
#include "core/files/file_steps.h"

namespace tallowbox::runtime {
namespace {

// Indexed by AtomicReplaceStep.
constexpr std::array<const char*, 3> kStepMessages = {
    "Cannot create runtime metadata.",
    "Cannot write runtime metadata.",
    "Cannot commit runtime metadata.",
};

}  // namespace

Result<void> write_runtime_metadata(const std::filesystem::path& file, std::string_view text) {
    const auto folder = file.parent_path();
    // A bare file name such as "catalog.json" has an empty parent path and is refused before the
    // disk is touched.
    if (folder.empty()) return command_error(kRuntimeCachePathInvalid);
    if (auto made = create_folders(folder); !made) {
        return write_failed({"RUNTIME_CACHE_WRITE", "Cannot create the runtime cache folder."}, made.error(), folder);
    }
    auto replaced = atomic_replace_by_step(file, text);
    if (!replaced) {
        // The index is not checked, so a new step in the enumeration needs its message in the
        // table, at the same position.
        return write_failed({"RUNTIME_CACHE_WRITE", kStepMessages[static_cast<std::size_t>(replaced.error().step)]},
                            replaced.error().error, folder);
    }
    return {};
}

}  // namespace tallowbox::runtime
