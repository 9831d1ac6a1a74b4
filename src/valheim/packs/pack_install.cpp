#include "valheim/packs/pack_install.h"

#include "core/display_path.h"
#include "core/files/file_steps.h"
#include "core/files/replace_folder.h"
#include "core/text/folder_name_id.h"
#include "core/text/unicode.h"
#include "valheim/packs/pack_tree.h"
#include "valheim/packs/config_merge.h"
#include "valheim/packs/pack_manifest.h"
#include "valheim/profiles/profile_files.h"
#include "valheim/profiles/profile_workspace.h"

namespace tallowbox::valheim {

namespace fs = std::filesystem;

namespace {

constexpr ErrorText kPluginsUnreplaceable{"PACK_WRITE", "Tallowbox cannot replace copied pack files."};

}  // namespace

Result<ValheimPackInstallResult> install_pack_into_profile(const fs::path& library, const fs::path& profiles_dir,
                                                           std::string_view pack_id, std::string_view profile_id) {
    if (is_blank(pack_id) || is_blank(profile_id)) {
        return command_error("INVALID_PROFILE", "A pack and profile are required to create an isolated workspace.");
    }
    auto manifest = read_library_pack_manifest(library, pack_id);
    if (!manifest) return std::move(manifest).error();
    auto profile = profile_folder(profiles_dir, profile_id);
    if (!profile) return std::move(profile).error();

    auto pack = library / pack_id;
    const fs::path& workspace = *profile;
    if (!create_folders(workspace))
        return command_error("PROFILE_WRITE", "Tallowbox cannot create the profile workspace.");
    // Merged into what the workspace has, the preloader last: it marks the runtime ready, so an
    // install cut short never leaves it without the rest.
    if (status_readable(pack / "runtime" / "BepInEx")) {
        if (auto copied = copy_pack_tree(pack / "runtime" / "BepInEx", workspace / "BepInEx", kBepinexPreloader);
            !copied) {
            return std::move(copied).error();
        }
    }
    // The pack's plugins take the place of the profile's only once copied whole: a copy cut short
    // (a full disk) leaves the profile's plugins as they were.
    if (status_readable(pack / "plugins")) {
        auto replaced = replace_folder_whole(
            workspace / "BepInEx" / "plugins",
            [&](const fs::path& fresh) { return copy_pack_tree(pack / "plugins", fresh); }, kPluginsUnreplaceable);
        if (!replaced) return std::move(replaced).error();
    }

    ConfigMergeFolders folders{pack / "config", workspace / "BepInEx" / "config",
                               workspace / "pack-baseline" / "config"};
    if (!create_folders(folders.baseline)) {
        return command_error("PROFILE_WRITE", "Tallowbox cannot create the pack configuration baseline.");
    }
    if (!create_folders(folders.profile)) {
        return command_error("PROFILE_WRITE", "Tallowbox cannot create the profile configuration folder.");
    }
    auto conflicts = merge_pack_configs(folders);
    if (!conflicts) return std::move(conflicts).error();

    if (is_plain_file(pack / "profile-art.png")) {
        auto picture = read_profile_file(pack / "profile-art.png");
        if (!picture) return std::move(picture).error();
        if (auto written = write_profile_file(workspace / "profile-art.png", *picture); !written) {
            return std::move(written).error();
        }
    }

    return ValheimPackInstallResult{std::string(profile_id), std::string(pack_id),   display_path(workspace),
                                    manifest->mods.size(),   manifest->config_files, std::move(conflicts).value()};
}

}  // namespace tallowbox::valheim
