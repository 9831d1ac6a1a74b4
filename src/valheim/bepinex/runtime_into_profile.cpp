#include "valheim/bepinex/runtime_into_profile.h"

#include <array>
#include <string>
#include <string_view>
#include <system_error>

#include "core/files/disk_full.h"
#include "core/files/file_copy.h"
#include "core/files/file_handle.h"
#include "core/files/file_steps.h"
#include "core/files/mirror_tree.h"
#include "core/files/replace_folder.h"
#include "valheim/bepinex/bepinex_runtime.h"
#include "valheim/packs/pack_tree.h"

namespace tallowbox::valheim {
namespace {

namespace fs = std::filesystem;

constexpr ErrorText kRuntimeCopyFailed{"PROFILE_WRITE", "Tallowbox cannot copy the BepInEx runtime into this profile."};
constexpr ErrorText kRuntimeReplaceFailed{"PROFILE_WRITE",
                                          "Tallowbox cannot replace the BepInEx runtime in this profile."};

// A copy out of the package that failed: reading the package, or writing the profile.
CommandError package_copy_failure(const TreeCopyFailure& failure, const fs::path& workspace) {
    const bool writing = failure.step == TreeCopyStep::kCreateFolder ||
                         (failure.step == TreeCopyStep::kCopyFile && !failed_reading_source(failure.error));
    if (!writing) {
        return command_error("FILE_UNREADABLE", "Tallowbox cannot read the BepInEx package to copy into this profile.");
    }
    return write_failed(kRuntimeCopyFailed, failure.error, workspace);
}

// Every file below `folder` (links not followed: a copy out of the package makes none) and then the
// folder reach the disk, so that once the new folder has its name a power cut cannot cut them.
Result<void, std::error_code> sync_tree(const fs::path& folder) {
    auto entries = list_folder_entries(folder);
    if (!entries) return fail(entries.error());
    for (const auto& entry : *entries) {
        std::error_code error;
        const auto type = entry.symlink_status(error).type();
        if (error) return fail(error);
        Result<void, std::error_code> synced;
        if (type == fs::file_type::directory) synced = sync_tree(entry.path());
        if (type == fs::file_type::regular) synced = sync_file(entry.path());
        if (!synced) return synced;
    }
    sync_folder(folder);
    return {};
}

// The runtime folders the package brings; patchers is optional.
struct RuntimeFolder {
    std::string_view name;
    bool required;
};
constexpr std::array kRuntimeFolders = {RuntimeFolder{"core", true}, RuntimeFolder{"patchers", false}};

// The new BepInEx folder at `fresh`, built from the workspace's `current` one and the package.
Result<void> build_runtime(const fs::path& package, const fs::path& current, const fs::path& fresh,
                           const fs::path& workspace) {
    // Shared rather than copied: the player's plugins and configuration may be large, and nothing
    // below writes into a shared file (a file of the package's name is replaced, not written into).
    // The old core goes whole; the player's patchers are mirrored apart, so that a patchers folder
    // that is a link is followed rather than written through.
    const bool had_bepinex = status_readable(current);
    auto started = had_bepinex ? mirror_tree(current, fresh,
                                             [](const fs::path& relative) {
                                                 return relative == "core" || relative == "patchers";
                                             })
                               : create_folders(fresh);
    if (started && had_bepinex && is_folder(current / "patchers")) {
        started = mirror_tree(current / "patchers", fresh / "patchers");
    }
    if (!started) return write_failed(kRuntimeCopyFailed, started.error(), workspace);

    for (const auto& folder : kRuntimeFolders) {
        const auto source = package / "BepInEx" / folder.name;
        const auto target = fresh / folder.name;
        if (folder.required || is_folder(source)) {
            if (auto copied = copy_filtered_tree(source, target); !copied) {
                return package_copy_failure(copied.error(), workspace);
            }
        } else if (auto made = create_folders(target); !made) {
            return write_failed(kPatchersFolderUncreatable, made.error(), workspace);
        }
        if (auto synced = sync_tree(target); !synced) {
            return write_failed(kRuntimeCopyFailed, synced.error(), workspace);
        }
    }
    if (!is_plain_file(fresh / "core" / "BepInEx.Preloader.dll")) {
        return command_error("RUNTIME_PACKAGE_MISSING",
                             "The BepInEx package is missing BepInEx/core/BepInEx.Preloader.dll.");
    }
    sync_folder(fresh);
    return {};
}

}  // namespace

Result<void> copy_runtime_into_profile(const fs::path& package, const fs::path& workspace) {
    const fs::path bepinex = workspace / "BepInEx";
    auto replaced = replace_folder_whole(
        bepinex, [&](const fs::path& fresh) { return build_runtime(package, bepinex, fresh, workspace); },
        [&](const std::error_code& cause) { return write_failed(kRuntimeReplaceFailed, cause, workspace); });
    if (!replaced) return replaced;
    // The swap reaches the disk before the profile is answered ready.
    sync_folder(workspace);
    return {};
}

}  // namespace tallowbox::valheim
