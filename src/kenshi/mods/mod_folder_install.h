#pragma once
// Installing a mod folder into the game's shared <installation>/mods: the folder is copied under
// its own name, a folder it replaces is first backed up under
// <backups>/<profileId>/<stamp>/mods/<name>, and the profile's load order gains its modules.
// The RE_Kenshi runtime is never installed as a mod.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "json/codec.h"
#include "kenshi/profiles/profile_mods_cfg.h"

namespace tallowbox::kenshi {

inline constexpr ErrorText kModFolderUncreatable{
    "MOD_WRITE", "Tallowbox could not create the destination mod folder in the shared Kenshi mods directory."};

struct KenshiInstalledModFolder {
    std::string folder_name;
    std::vector<std::string> module_filenames;
    std::string target_path;  // display path
    bool replaced_existing = false;
    std::optional<std::string> backup_path;  // display path of the backup stamp folder
    bool operator==(const KenshiInstalledModFolder&) const = default;
};

constexpr auto json_record(json::Is<KenshiInstalledModFolder>) {
    using json::field;
    using R = KenshiInstalledModFolder;
    return json::record<R>("KenshiInstalledModFolder", json::UnknownKeys::Ignore, field("folderName", &R::folder_name),
                           field("moduleFilenames", &R::module_filenames), field("targetPath", &R::target_path),
                           field("replacedExisting", &R::replaced_existing), field("backupPath", &R::backup_path));
}

struct KenshiModFolderInstallResult {
    std::string profile_id;
    std::string folder_name;
    std::vector<std::string> module_filenames;
    std::string target_path;
    bool replaced_existing = false;
    std::string method = "copy";
    std::optional<std::string> backup_path;
    KenshiProfileModsCfg mods_cfg;
    bool operator==(const KenshiModFolderInstallResult&) const = default;
};

constexpr auto json_record(json::Is<KenshiModFolderInstallResult>) {
    using json::field;
    using R = KenshiModFolderInstallResult;
    return json::record<R>("KenshiModFolderInstallResult", json::UnknownKeys::Ignore,
                           field("profileId", &R::profile_id), field("folderName", &R::folder_name),
                           field("moduleFilenames", &R::module_filenames), field("targetPath", &R::target_path),
                           field("replacedExisting", &R::replaced_existing), field("method", &R::method),
                           field("backupPath", &R::backup_path), field("modsCfg", &R::mods_cfg));
}

// Checks the installation, the source and its modules, then installs the folder and appends its
// modules to the profile's load order as one change: both happen, or neither.
Result<KenshiModFolderInstallResult> install_kenshi_mod_folder(const std::filesystem::path& profiles_dir,
                                                               const std::filesystem::path& backups_dir,
                                                               const std::string& profile_id,
                                                               const std::filesystem::path& installation_path,
                                                               const std::filesystem::path& source_folder);

// Copies one mod folder into the shared mods folder, backing up what it replaces (the newest
// kKeptModBackups backups of one mod are kept per profile), as one change
// (kenshi/mods/mods_change.h): a failure or a kill leaves the old folder or the new one whole, and
// a replace that does not happen keeps no backup. The profile id must already be valid
// (validate_profile_id). Everything check_mod_source refuses is refused before anything is written.
Result<KenshiInstalledModFolder> install_mod_folder(const std::filesystem::path& installation_path,
                                                    const std::filesystem::path& backups_dir,
                                                    const std::string& profile_id,
                                                    const std::filesystem::path& source_folder);

// What install_mod_folder refuses about a source without writing anything: a folder name the
// install cannot write as it is (checked_mod_folder_name, kenshi/mods/mod_folder_name.h), a source
// that overlaps its target, and whatever its copy would refuse that reading the source can tell
// (copy_mod_folder's links out of the folder, pipes, sockets and devices, folders and files that
// cannot be read), or a file or folder name holding a control character (U+0000-U+001F, U+007F),
// which no Windows file name holds and which would break the load order's one module to a line;
// and a module (what list_mod_modules lists) whose name is not UTF-8 (MOD_SOURCE_INVALID), that
// the load order's name rule refuses (check_module_name, kenshi/profiles/mods_cfg_text.h), or that
// is not already in the form the load order holds it in, trimmed (MOD_MODULE_INVALID). Answers the
// mod folder name.
Result<std::string> check_mod_source(const std::filesystem::path& installation_path,
                                     const std::filesystem::path& source_folder);

// A backup of a mod folder, made whole under a private name in the backups folder and not yet
// given its stamp folder's name (kenshi/mods/mods_change.cpp does, once its record names it).
struct FilledModBackup {
    std::filesystem::path holder;  // <backups>/<private name>, holding mods/<name>
    std::string stamp;             // when it was made, "%Y%m%dT%H%M%SZ"
};

// RUNTIME_NOT_MOD when the folder would be installed under the name RE_Kenshi (ASCII case
// ignored) or holds RE_Kenshi.dll or KenshiLib.dll.
Result<void> reject_runtime_folder(const std::filesystem::path& folder);

// The ".mod" file names in the folder and two levels below it, as the files are named, one per
// name ignoring ASCII case, sorted by their ASCII lower-case form.
std::vector<std::string> list_mod_modules(const std::filesystem::path& folder);

// Copies the tree under `source` into `destination`, following links under the rules of
// core/files/copy_tree.h: a link back into a folder on the current path is passed over; one
// into the destination, or to a folder or file already copied, fails the copy (MOD_WRITE); one
// that leads outside `source` fails it naming the link (MOD_SOURCE_INVALID): mods never ship
// links out of their folder. A failed copy removes what it created.
Result<void> copy_mod_folder(const std::filesystem::path& source, const std::filesystem::path& destination);

// Copies `existing` to <holder>/mods/<name> in a new private folder of the backups folder, each
// symbolic link below it as a link with the same target text (never followed), and reads the
// clock for its stamp. A kill or a full disk during the copy leaves no stamp folder, empty or cut,
// that a restore would put back or that would count among the kept backups; the private folder
// is swept at start-up, and a failure leaves none.
Result<FilledModBackup> backup_mod_folder(const std::filesystem::path& backups_dir, const std::string& profile_id,
                                          const std::string& name, const std::filesystem::path& existing);

// A mod's copy into `mods_folder` that could not be written (or had on the disk): PERMISSION_FAILURE
// when denied, else MOD_WRITE, saying that the disk is full when it is.
CommandError mod_copy_failure(const std::error_code& error, const std::filesystem::path& mods_folder);

// kModFolderUncreatable, saying that the disk is full when it is, naming `mods_folder`.
CommandError mod_folder_uncreatable(const std::filesystem::path& mods_folder, const std::error_code& error);

// A failed rename of a folder in `mods_folder`: PERMISSION_FAILURE when denied, else MOD_WRITE,
// saying that the disk is full when it is.
CommandError map_mod_replace_error(const std::error_code& error, const std::filesystem::path& mods_folder);

}  // namespace tallowbox::kenshi
