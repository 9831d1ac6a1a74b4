/*
 * Resolves a profile id to its workspace folder and works on the runtime folders, picture and
 * plugins in it. Functions given an id pass on the error of profile_folder when it yields no path.
 * Those that need a place to write create the missing folders first, while reading the picture
 * leaves a missing workspace missing.
 */
#include "valheim/profiles/profile_workspace.h"

#include "core/files/disk_full.h"
#include "core/files/file_steps.h"
#include "core/text/folder_name_id.h"
#include "valheim/packs/pack_plugins.h"
#include "valheim/profiles/profile_files.h"

namespace tallowbox::valheim {

namespace fs = std::filesystem;

namespace {

constexpr const char* kProfileArtFileName = "profile-art.png";

}  // namespace

bool has_bepinex_core(const fs::path& folder) { return is_plain_file(folder / "BepInEx" / kBepinexPreloader); }

Result<fs::path> ensure_profile_bepinex_dirs(const fs::path& profiles_dir, std::string_view profile_id) {
    auto workspace = profile_folder(profiles_dir, profile_id);
    if (!workspace) return std::move(workspace).error();
    // This creates a missing workspace too, as its parent. If the config folder below then fails,
    // the plugins folder stays.
    if (auto made = create_folders(*workspace / "BepInEx" / "plugins"); !made) {
        return write_failed(kPluginsFolderUncreatable, made.error(), *workspace);
    }
    if (auto made = create_folders(*workspace / "BepInEx" / "config"); !made) {
        return write_failed(kConfigFolderUncreatable, made.error(), *workspace);
    }
    return workspace;
}

Result<bool> valheim_profile_has_bepinex(const std::filesystem::path& profiles_dir, const std::string& profile_id) {
    // Asking also creates the folders: a valid id without a workspace gets one, and the answer is
    // then false.
    auto workspace = ensure_profile_bepinex_dirs(profiles_dir, profile_id);
    if (!workspace) return std::move(workspace).error();
    return has_bepinex_core(*workspace);
}

Result<void> write_valheim_profile_art(const std::filesystem::path& profiles_dir, const std::string& profile_id,
                                       const std::vector<std::uint8_t>& png_bytes) {
    // Checked before anything is created, so empty data leaves an earlier picture as it was.
    if (png_bytes.empty()) return command_error("INVALID_PROFILE_ART", "Profile art data was empty.");
    auto workspace = profile_folder(profiles_dir, profile_id);
    if (!workspace) return std::move(workspace).error();
    // write_profile_file creates missing parents too, but would answer a failure with its text
    // about configuration files.
    if (auto made = create_folders(*workspace); !made) {
        return write_failed({"PROFILE_WRITE", "Tallowbox cannot create the profile workspace for art."}, made.error(),
                            *workspace);
    }
    // A view with an explicit length, so zero bytes inside the picture do not end it.
    std::string_view bytes(reinterpret_cast<const char*>(png_bytes.data()), png_bytes.size());
    return write_profile_file(*workspace / kProfileArtFileName, bytes);
}

Result<std::optional<std::vector<std::uint8_t>>> read_valheim_profile_art(const std::filesystem::path& profiles_dir,
                                                                          const std::string& profile_id) {
    auto workspace = profile_folder(profiles_dir, profile_id);
    if (!workspace) return std::move(workspace).error();
    auto art = *workspace / kProfileArtFileName;
    // Having no picture is a normal answer, not an error; one that vanishes after this check is
    // answered as FILE_UNREADABLE.
    if (!is_plain_file(art)) return std::optional<std::vector<std::uint8_t>>{};
    auto content = read_profile_file(art);
    if (!content) return std::move(content).error();
    // An empty file gives an empty vector here, distinct from no picture.
    return std::optional<std::vector<std::uint8_t>>(std::vector<std::uint8_t>(content->begin(), content->end()));
}

Result<std::vector<PackMod>> list_valheim_profile_plugins(const std::filesystem::path& profiles_dir,
                                                          const std::string& profile_id) {
    auto workspace = profile_folder(profiles_dir, profile_id);
    if (!workspace) return std::move(workspace).error();
    return list_pack_plugins(*workspace / "BepInEx" / "plugins");
}

}  // namespace tallowbox::valheim
