#include "valheim/packs/pack_install.h"

#include <future>

#include "core/display_path.h"
#include "core/files/disk_full.h"
#include "core/files/file_steps.h"
#include "core/files/private_names.h"
#include "core/text/folder_name_id.h"
#include "core/text/unicode.h"
#include "valheim/packs/pack_tree.h"
#include "valheim/packs/config_merge.h"
#include "valheim/packs/pack_library.h"
#include "valheim/packs/pack_manifest.h"
#include "valheim/profiles/profile_change.h"
#include "valheim/profiles/profile_files.h"
#include "valheim/profiles/profile_workspace.h"

namespace tallowbox::valheim {

namespace fs = std::filesystem;

namespace {

constexpr ErrorText kWorkspaceUnwritable{"PROFILE_WRITE", "Tallowbox cannot create the profile workspace."};
constexpr ErrorText kWorkspaceUnchangeable{"PROFILE_WRITE",
                                           "Tallowbox cannot put the pack into the profile workspace."};

// The pack's configuration merged into the workspace's, three ways against its baseline: read from
// `workspace`, the files that change written into `into`.
Result<std::vector<PackConfigConflict>> merge_configs(const fs::path& pack, const fs::path& into,
                                                      const fs::path& workspace, ReadFiles& read) {
    const fs::path profile = fs::path("BepInEx") / "config";
    const fs::path baseline = fs::path("pack-baseline") / "config";
    ConfigMergeFolders folders{pack / "config", workspace / profile, workspace / baseline, into / profile,
                               into / baseline};
    // A full disk is named by the folder the player knows.
    if (auto made = create_folders(folders.baseline_out); !made) {
        return write_failed({"PROFILE_WRITE", "Tallowbox cannot create the pack configuration baseline."}, made.error(),
                            before_private_names(into));
    }
    if (auto made = create_folders(folders.profile_out); !made) {
        return write_failed({"PROFILE_WRITE", "Tallowbox cannot create the profile configuration folder."},
                            made.error(), before_private_names(into));
    }
    return merge_pack_configs(folders, &read);
}

// The pack's parts put into `into`, which nobody else sees yet and which takes their places in
// `workspace` (the same folder, for a new workspace).
Result<std::vector<PackConfigConflict>> add_pack(const fs::path& pack, const fs::path& into, const fs::path& workspace,
                                                 ReadFiles& read) {
    if (status_readable(pack / "runtime" / "BepInEx")) {
        if (auto copied = copy_pack_tree(pack / "runtime" / "BepInEx", into / "BepInEx", kBepinexPreloader); !copied) {
            return std::move(copied).error();
        }
    }
    // The plugins are copied while the configuration is merged: the two write into folders of their
    // own, and each spends most of its time waiting on the file system. A failure of the copy is
    // answered first, as when it came first.
    auto plugins = std::async(std::launch::async, [&]() -> Result<void> {
        if (!status_readable(pack / "plugins")) return {};
        return copy_pack_tree(pack / "plugins", into / "BepInEx" / "plugins");
    });
    auto conflicts = merge_configs(pack, into, workspace, read);
    if (auto copied = plugins.get(); !copied) return std::move(copied).error();
    if (!conflicts) return std::move(conflicts).error();

    if (is_plain_file(pack / "profile-art.png")) {
        auto picture = read_profile_file(pack / "profile-art.png");
        if (!picture) return std::move(picture).error();
        // Written where nobody sees it yet, and waited for on the disk with the rest it brings.
        constexpr mode_t kPicturePermissions = 0644;
        if (auto written = write_file_into_staged_folder(into / "profile-art.png", *picture, kPicturePermissions);
            !written) {
            return write_failed(kConfigFileUnwritable, written.error(), before_private_names(into));
        }
    }
    return conflicts;
}

}  // namespace

Result<ValheimPackInstallResult> install_pack_into_profile(const fs::path& library, const fs::path& profiles_dir,
                                                           std::string_view pack_id, std::string_view profile_id,
                                                           OldFolder old) {
    if (is_blank(pack_id) || is_blank(profile_id)) {
        return command_error("INVALID_PROFILE", "A pack and profile are required to create an isolated workspace.");
    }
    const auto pack = library / pack_id;
    fs::path workspace;
    std::vector<PackConfigConflict> conflicts;
    // The workspace is built while the pack's plugins are listed afresh for its manifest: both only
    // read the pack, and a pack of thousands of plugins takes long to list.
    auto manifest = refresh_library_pack_manifest(library, pack_id, [&]() -> Result<void> {
        auto profile = profile_folder(profiles_dir, profile_id);
        if (!profile) return std::move(profile).error();
        workspace = *profile;
        auto stage = [&](const fs::path& into, const fs::path& live, ReadFiles& read) -> Result<void> {
            auto added = add_pack(pack, into, live, read);
            if (!added) return std::move(added).error();
            conflicts = std::move(added).value();
            return {};
        };
        auto replace_failed = [&](const std::error_code& cause) {
            return write_failed(kWorkspaceUnwritable, cause, workspace);
        };
        // A new workspace is built apart and takes its name whole; an existing one changes only by
        // what the pack brings, its plugins folder whole when it has one. Either way a kill, a full
        // disk or any failure leaves the profile with the old pack or the new one, never a mix, and a
        // runtime that looks ready comes with the plugins and configuration of its pack.
        if (!stands_at(workspace)) {
            return replace_folder_whole(
                workspace,
                [&](const fs::path& fresh) -> Result<void> {
                    if (auto made = create_folders(fresh); !made) return replace_failed(made.error());
                    ReadFiles unread;
                    return stage(fresh, fresh, unread);
                },
                replace_failed, old);
        }
        const bool brings_plugins = status_readable(pack / "plugins");
        const fs::path plugins = fs::path("BepInEx") / "plugins";
        auto change_failed = [&](const std::error_code& cause) {
            return write_failed(kWorkspaceUnchangeable, cause, workspace);
        };
        return change_profile(
            workspace, [&](const fs::path& into, ReadFiles& read) { return stage(into, workspace, read); },
            [&](const fs::path& relative) { return brings_plugins && relative == plugins; }, change_failed, old);
    });
    if (!manifest) return std::move(manifest).error();
    return ValheimPackInstallResult{std::string(profile_id), std::string(pack_id),   display_path(workspace),
                                    manifest->mods.size(),   manifest->config_files, std::move(conflicts)};
}

}  // namespace tallowbox::valheim
