/*
 * Builds a read-only status of the game folder from three sources read in turn: the last Play
 * record, the open profile's mods.cfg and the mods folder on disk. The mods.cfg entries become a
 * lower-cased set, and each mod folder is looked up in it by the ".mod" files it holds. A failure
 * to read any of the three ends the whole read with an error, while a single mod folder that can't
 * be listed does not.
 */
#include "kenshi/mods/shared_install_status.h"

#include <algorithm>
#include <unordered_set>

#include "core/files/file_steps.h"
#include "core/files/fs_error.h"
#include "core/files/private_names.h"
#include "core/text/unicode.h"
#include "core/text/utf8.h"
#include "kenshi/mods/mods_folder_guard.h"
#include "kenshi/profiles/mods_cfg_text.h"
#include "kenshi/profiles/profile_mods_cfg.h"

namespace tallowbox::kenshi {
namespace {

namespace fs = std::filesystem;

constexpr ErrorText kSharedModsUnreadable{"MOD_READ", "Tallowbox could not read the shared Kenshi mods folder."};

bool has_utf8_name(const fs::path& path) { return is_valid_utf8(path.filename().native()); }

// The ".mod" files directly inside a mod folder, ASCII-lower-cased. A folder that cannot be
// listed has none; that is only logged.
std::vector<std::string> own_module_keys(const fs::path& folder) {
    std::vector<std::string> keys;
    auto entries = list_folder(folder);
    // The caller then finds no module to match, so the folder is counted among the others instead
    // of failing the status.
    if (!entries) {
        (void)command_error(kSharedModsUnreadable);
        return keys;
    }
    for (const auto& entry : *entries) {
        if (!has_utf8_name(entry.path) || !is_plain_file(entry.path)) continue;
        std::string key = to_lower_ascii(entry.name);
        // Tested after lower-casing, so "Foo.MOD" is taken too, as "foo.mod".
        if (key.ends_with(".mod")) keys.push_back(std::move(key));
    }
    return keys;
}

}  // namespace

Result<KenshiSharedInstallStatus> read_kenshi_shared_install_status(const fs::path& backups_dir,
                                                                    const fs::path& profiles_dir,
                                                                    const fs::path& installation_path,
                                                                    const std::string& profile_id) {
    KenshiSharedInstallStatus status;
    auto last_applied = read_last_applied_record(backups_dir);
    if (!last_applied) return std::move(last_applied).error();
    status.last_applied = std::move(last_applied).value();
    // Stays false when there is no record, whatever the profile id.
    status.matches_open_profile = status.last_applied && status.last_applied->profile_id == profile_id;

    auto mods_cfg = read_kenshi_profile_mods_cfg(profiles_dir, profile_id);
    if (!mods_cfg) return std::move(mods_cfg).error();
    std::unordered_set<std::string> enabled;
    // Must fold case just as own_module_keys does, or the lookup below misses: entry "FOO.mod" and
    // file "Foo.mod" meet as "foo.mod".
    for (std::string_view line : mods_cfg_entry_lines(mods_cfg->text)) enabled.insert(to_lower_ascii(line));

    fs::path mods_folder = installation_path / "mods";
    // Without a mods folder the counts stay zero, but the record fields set above are still
    // returned.
    if (!is_folder(mods_folder)) return status;
    // A replace renames its folders only while nothing lists them, so each mod folder counts once.
    const auto reading = read_mods_folder(mods_folder);
    auto entries = list_folder(mods_folder);
    if (!entries) {
        if (classify_fs_error(entries.error()) == FsErrorKind::kPermissionDenied) {
            return command_error("PERMISSION_FAILURE",
                                 "Tallowbox does not have permission to read the shared Kenshi mods folder.");
        }
        return command_error(kSharedModsUnreadable);
    }
    std::vector<std::string> others;
    for (const auto& entry : *entries) {
        if (is_private_name(entry.name) || !has_utf8_name(entry.path) || !is_folder(entry.path)) continue;
        ++status.total_mod_folder_count;
        auto modules = own_module_keys(entry.path);
        // One enabled module is enough. A folder with no ".mod" file matches nothing and so is one
        // of the others.
        bool is_enabled = std::ranges::any_of(modules, [&](const std::string& key) { return enabled.contains(key); });
        if (!is_enabled) others.push_back(entry.name);
    }
    std::ranges::stable_sort(others, {}, [](const std::string& name) { return to_lower_ascii(name); });
    // Counted before the cut: 11 others give a count of 11 and 8 names, the first 8 in sorted
    // order.
    status.other_mod_folder_count = others.size();
    if (others.size() > kOtherModFolderNameLimit) others.resize(kOtherModFolderNameLimit);
    status.other_mod_folder_names = std::move(others);
    return status;
}

}  // namespace tallowbox::kenshi
