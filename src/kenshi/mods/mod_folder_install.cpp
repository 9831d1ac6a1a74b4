#include "kenshi/mods/mod_folder_install.h"

#include <sys/stat.h>

#include <algorithm>
#include <unordered_set>

#include "core/display_path.h"
#include "core/files/copy_tree.h"
#include "core/files/file_copy.h"
#include "core/files/file_steps.h"
#include "core/files/fs_error.h"
#include "core/files/new_names.h"
#include "core/text/folder_name_id.h"
#include "core/text/unicode.h"
#include "core/text/utf8.h"
#include "core/time_text.h"
#include "kenshi/data_folder_hint.h"
#include "kenshi/discovery/kenshi_mod_scan.h"
#include "kenshi/game_layout.h"
#include "kenshi/mods/mod_backups.h"
#include "kenshi/mods/mod_folder_name.h"
#include "kenshi/mods/mods_change.h"
#include "kenshi/profiles/mods_cfg_text.h"
#include "platform/services.h"

namespace tallowbox::kenshi {
namespace {

namespace fs = std::filesystem;

bool denied(const std::error_code& error) { return classify_fs_error(error) == FsErrorKind::kPermissionDenied; }

// Whether one of the two folders is the other or lies inside it, after resolving links.
bool folders_overlap(const fs::path& a, const fs::path& b) {
    std::error_code error;
    fs::path first = fs::weakly_canonical(a, error);
    if (error) return false;
    fs::path second = fs::weakly_canonical(b, error);
    if (error) return false;
    auto contains = [](const fs::path& outer, const fs::path& inner) {
        return std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end()).first == outer.end();
    };
    return contains(first, second) || contains(second, first);
}

// MOD_WRITE saying that `what` failed and, on a full disk, that it is full and which folder it
// holds: the cause the player can fix, as the data folder's errors name it.
CommandError mods_folder_write_failure(std::string_view what, const fs::path& mods_folder,
                                       const std::error_code& error) {
    return write_failed({"MOD_WRITE", what}, error, mods_folder);
}

CommandError unreadable_source_file(const TreeCopyFailure& failure) {
    if (denied(failure.error)) {
        return command_error("PERMISSION_FAILURE", "Tallowbox does not have permission to read " +
                                                       display_path(failure.entry) + ", in that mod folder.");
    }
    return command_error("MOD_SOURCE_INVALID", "Tallowbox could not read " + display_path(failure.entry) +
                                                   ", in that mod folder: " + failure.error.message() + ".");
}

// A failed copy of a mod folder into `mods_folder` (or a look at what it would copy), in the
// install's words.
CommandError tree_copy_failure(const TreeCopyFailure& failure, const fs::path& mods_folder) {
    switch (failure.step) {
        case TreeCopyStep::kCreateFolder: return mod_folder_uncreatable(mods_folder, failure.error);
        case TreeCopyStep::kList:
            if (denied(failure.error)) {
                return command_error("PERMISSION_FAILURE",
                                     "Tallowbox does not have permission to read that mod folder.");
            }
            return command_error("MOD_SOURCE_INVALID", "Tallowbox could not read that mod folder.");
        case TreeCopyStep::kLinkOutside:
            return command_error("MOD_SOURCE_INVALID", "That mod folder holds a symbolic link to a " +
                                                           std::string(failure.leads_to_folder ? "folder" : "file") +
                                                           " outside it: " + display_path(failure.entry) +
                                                           ". Remove the link, then try again.");
        case TreeCopyStep::kNotRegularFile:
            return command_error("MOD_SOURCE_INVALID",
                                 "Tallowbox could not read that mod folder: " + display_path(failure.entry) +
                                     " is a named pipe, socket or device, not a file. Remove it, then try again.");
        case TreeCopyStep::kCopyFile:
            // The cause is the mod's own file, not the mods folder. One that is gone (a link that
            // leads nowhere) fails the copy like any other.
            if (failed_reading_source(failure.error) && failure.error != std::errc::no_such_file_or_directory) {
                return unreadable_source_file(failure);
            }
            break;
        case TreeCopyStep::kRevisit: break;
    }
    return mod_copy_failure(failure.error, mods_folder);
}

// The backup is in the data folder, not the shared mods folder: only reading the installed folder
// itself keeps the install's own words. What could not be read below it is named, since the
// player's remedy is there, not in the data folder.
CommandError backup_copy_failure(const TreeCopyFailure& failure, const fs::path& existing, const fs::path& folder) {
    const bool missing = failure.error == std::errc::no_such_file_or_directory;
    if (failure.step == TreeCopyStep::kNotRegularFile ||
        (failure.step == TreeCopyStep::kList && !missing && failure.entry == existing)) {
        return tree_copy_failure(failure, existing.parent_path());
    }
    const bool unreadable = failure.step == TreeCopyStep::kList ||
                            (failure.step == TreeCopyStep::kCopyFile && failed_reading_source(failure.error));
    std::string cause;
    if (failure.step == TreeCopyStep::kRevisit) {
        cause = "The installed mod folder reaches " + display_path(failure.entry) +
                " a second time through a link, so no whole copy of it can be made.";
    } else if (missing) {
        cause = "The installed mod folder changed while it was being copied (" + display_path(failure.entry) +
                " is gone). Try again once nothing else is changing it.";
    } else if (unreadable) {
        cause = display_path(failure.entry) + " in the installed mod could not be read: " + failure.error.message() +
                ".";
    } else {
        cause = data_folder_cause(folder, failure.error);
    }
    return command_error("BACKUP_FAILED",
                         "Tallowbox could not copy the installed mod folder into its backup before replacing it, and "
                         "left the mod as it was. " +
                             cause);
}

// A path as one line of a message: each control character as \xNN.
std::string shown_on_one_line(const fs::path& path) {
    constexpr std::string_view kHex = "0123456789ABCDEF";
    std::string shown;
    for (char c : display_path(path)) {
        if (!is_control_character(c)) {
            shown += c;
            continue;
        }
        const auto byte = static_cast<unsigned char>(c);
        shown += "\\x";
        shown += kHex[byte >> 4];
        shown += kHex[byte & 0xF];
    }
    return shown;
}

// The names of the modules the install would add to the load order, under the load order's own
// rule, so a name it refuses stops the install before anything is copied. A name is written as the
// file is named, and the load order trims its lines: a name it would trim would list a module that
// no file is named.
Result<void> check_module_names(const fs::path& source_folder) {
    for (const auto& module : collect_mod_files(source_folder, 2)) {
        const std::string name = module.filename().native();
        if (!is_valid_utf8(name)) {
            return command_error("MOD_SOURCE_INVALID", "That mod folder holds a module whose name is not UTF-8 text: " +
                                                           display_path(module) + ". Rename it, then try again.");
        }
        const std::string_view as_listed = trim_mods_cfg_line(name);
        if (auto valid = check_module_name(as_listed); !valid) return std::move(valid).error();
        if (as_listed != name) {
            return command_error("MOD_MODULE_INVALID",
                                 "'" + name +
                                     "' starts with white space or a byte-order mark, which a load order drops, so it "
                                     "would name no file. Rename the module file, then try again.");
        }
    }
    return {};
}

}  // namespace

std::vector<std::string> list_mod_modules(const fs::path& folder) {
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    for (const auto& file : collect_mod_files(folder, 2)) {
        // As the file is named: a name that is not UTF-8 is refused by the load order's name rule,
        // never written as a lossy text that names no file.
        std::string name = file.filename().native();
        if (seen.insert(to_lower_ascii(name)).second) names.push_back(std::move(name));
    }
    std::ranges::stable_sort(names, {}, [](const std::string& name) { return to_lower_ascii(name); });
    return names;
}

Result<void> reject_runtime_folder(const fs::path& folder) {
    // Judged by the name the install would give the folder, so "RE_Kenshi/" or " RE_Kenshi " cannot
    // slip through and be installed as RE_Kenshi.
    auto name = mod_folder_name(folder);
    bool runtime = (name && to_lower_ascii(*name) == "re_kenshi") || is_plain_file(folder / "RE_Kenshi.dll") ||
                   is_plain_file(folder / "KenshiLib.dll");
    if (runtime) {
        return command_error("RUNTIME_NOT_MOD",
                             "That folder looks like the RE_Kenshi runtime, not a content mod. Use the Runtimes tab to "
                             "cache and open the official installer instead.");
    }
    return {};
}

Result<void> copy_mod_folder(const fs::path& source, const fs::path& destination) {
    // Only what the picked folder holds goes into the game.
    auto copied = copy_tree(source, destination, {}, source);
    if (!copied) return tree_copy_failure(copied.error(), destination.parent_path());
    return {};
}

Result<FilledModBackup> backup_mod_folder(const fs::path& backups_dir, const std::string& profile_id,
                                          const std::string& name, const fs::path& existing) {
    auto backup_folder_failed = [&](const std::error_code& error) {
        return command_error("BACKUP_FAILED", "Tallowbox could not create a backup folder before replacing that mod. " +
                                                  data_folder_cause(backups_dir / profile_id, error));
    };
    std::string stamp = format_utc(platform::clock().now(), "%Y%m%dT%H%M%SZ");
    if (auto made = create_folders(backups_dir); !made) return backup_folder_failed(made.error());
    auto holder = create_temporary_folder(backups_dir);
    if (!holder) return backup_folder_failed(holder.error());
    TemporaryGuard guard(*holder);
    if (auto made = create_folders(*holder / "mods"); !made) return backup_folder_failed(made.error());
    // Links are kept as links, as the player made them: one that leads nowhere, or to a shared file
    // outside the mod, is part of the mod as it is, and following it would fail or copy elsewhere.
    if (auto copied = copy_tree(existing, *holder / "mods" / name, {}, {}, TreeCopyLinks::kKeep); !copied) {
        return backup_copy_failure(copied.error(), existing, backups_dir / profile_id);
    }
    // Private while filled; readable like any backup folder once whole.
    if (::chmod(holder->c_str(), 0755) != 0) return backup_folder_failed(last_error());
    guard.keep();
    return FilledModBackup{*holder, std::move(stamp)};
}

CommandError mod_copy_failure(const std::error_code& error, const fs::path& mods_folder) {
    if (denied(error)) {
        return command_error("PERMISSION_FAILURE",
                             "Tallowbox does not have permission to copy into the Kenshi mods folder. Close Kenshi "
                             "and try again.");
    }
    return mods_folder_write_failure("Tallowbox could not copy that mod into the shared Kenshi mods folder.",
                                     mods_folder, error);
}

CommandError mod_folder_uncreatable(const fs::path& mods_folder, const std::error_code& error) {
    return mods_folder_write_failure(kModFolderUncreatable.message, mods_folder, error);
}

CommandError map_mod_replace_error(const std::error_code& error, const fs::path& mods_folder) {
    if (denied(error)) {
        return command_error(
            "PERMISSION_FAILURE",
            "Tallowbox does not have permission to replace that mod folder. Close Kenshi and try again.");
    }
    return mods_folder_write_failure(
        "Tallowbox could not replace the existing mod folder in the shared Kenshi mods directory.", mods_folder, error);
}

Result<std::string> check_mod_source(const fs::path& installation_path, const fs::path& source_folder) {
    auto name = checked_mod_folder_name(source_folder);
    if (!name) return std::move(name).error();
    // Replacing a folder by itself, or by a folder inside it, would delete the source first.
    if (folders_overlap(source_folder, installation_path / "mods" / *name)) {
        return command_error("MOD_SOURCE_INVALID",
                             "That folder overlaps the Kenshi mods folder it would be installed into. Select the mod "
                             "folder where you downloaded or unpacked it.");
    }
    auto entries = preview_copy_tree(source_folder, {}, source_folder);
    if (!entries) return tree_copy_failure(entries.error(), installation_path / "mods");
    // No Windows file name holds a control character, and one in a module's name would break the
    // load order's one module to a line.
    for (const auto& entry : *entries) {
        if (!has_control_character(entry.filename().native())) continue;
        return command_error("MOD_SOURCE_INVALID",
                             "That mod folder holds a name with a control character, which no Windows file name "
                             "has: " +
                                 shown_on_one_line(entry) + ". Rename or remove it, then try again.");
    }
    if (auto modules = check_module_names(source_folder); !modules) return std::move(modules).error();
    return std::move(name).value();
}

Result<KenshiInstalledModFolder> install_mod_folder(const fs::path& installation_path, const fs::path& backups_dir,
                                                    const std::string& profile_id, const fs::path& source_folder) {
    auto name = check_mod_source(installation_path, source_folder);
    if (!name) return std::move(name).error();
    ModsChangeRequest change{installation_path, backups_dir, profile_id, {{*name, source_folder}}, {}, {}};
    auto installed = apply_mods_change(change);
    if (!installed) return std::move(installed).error();
    return std::move(installed->front());
}

Result<KenshiModFolderInstallResult> install_kenshi_mod_folder(const fs::path& profiles_dir,
                                                               const fs::path& backups_dir,
                                                               const std::string& profile_id,
                                                               const fs::path& installation_path,
                                                               const fs::path& source_folder) {
    if (auto valid = validate_kenshi_install(installation_path); !valid) return std::move(valid).error();
    auto mods_cfg = profile_mods_cfg_path(profiles_dir, profile_id);
    if (!mods_cfg) return std::move(mods_cfg).error();
    if (!is_folder(source_folder)) {
        return command_error("MOD_SOURCE_INVALID", "Select a folder that contains a Kenshi .mod file.");
    }
    if (auto allowed = reject_runtime_folder(source_folder); !allowed) return std::move(allowed).error();
    if (list_mod_modules(source_folder).empty()) {
        return command_error("MOD_MODULE_MISSING",
                             "That folder has no .mod module. Select the mod's root folder (the one that contains its "
                             ".mod file).");
    }
    auto name = check_mod_source(installation_path, source_folder);
    if (!name) return std::move(name).error();
    // The order the modules join: the profile's own, or the game's when the profile has none yet. Read
    // here so that a file that cannot be read stops the install before anything changes, and again
    // once the mod is copied, so that an edit the player saved meanwhile is the one joined.
    if (auto readable = profile_order_base(*mods_cfg, installation_path); !readable) {
        return std::move(readable).error();
    }
    // The order the change writes, for the answer: once it stands, no read of the file may fail it.
    std::string written;
    ModsChangeRequest change{installation_path,
                             backups_dir,
                             profile_id,
                             {{*name, source_folder}},
                             *mods_cfg,
                             [&](const std::vector<KenshiInstalledModFolder>& installed) -> Result<std::string> {
                                 auto base = profile_order_base(*mods_cfg, installation_path);
                                 if (!base) return std::move(base).error();
                                 auto names = modules_to_append(installed.front().module_filenames);
                                 if (!names) return std::move(names).error();
                                 written = mods_cfg_written_form(append_to_order(*base, *names).lines);
                                 return written;
                             }};
    auto installed = apply_mods_change(change);
    if (!installed) return std::move(installed).error();
    auto& folder = installed->front();
    return KenshiModFolderInstallResult{profile_id,
                                        folder.folder_name,
                                        folder.module_filenames,
                                        folder.target_path,
                                        folder.replaced_existing,
                                        "copy",
                                        folder.backup_path,
                                        profile_mods_cfg_as_written(profile_id, *mods_cfg, std::move(written))};
}

}  // namespace tallowbox::kenshi
