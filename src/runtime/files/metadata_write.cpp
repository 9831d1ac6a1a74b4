#include "runtime/files/metadata_write.h"

#include <array>

#include "core/files/atomic_write.h"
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
    if (folder.empty()) return command_error(kRuntimeCachePathInvalid);
    if (!create_folders(folder)) return command_error("RUNTIME_CACHE_WRITE", "Cannot create the runtime cache folder.");
    auto replaced = atomic_replace_by_step(file, text);
    if (!replaced)
        return command_error("RUNTIME_CACHE_WRITE", kStepMessages[static_cast<std::size_t>(replaced.error().step)]);
    return {};
}

}  // namespace tallowbox::runtime
