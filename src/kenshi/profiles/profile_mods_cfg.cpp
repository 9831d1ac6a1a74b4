/*
 * Reads, seeds, syncs, reorders and extends a profile's mods.cfg. A profile id is first turned
 * into a file path, which refuses a bad id, and the work then goes on with that path. Seeding and
 * syncing share copy_live_into_profile, which sets the file whole from the game's list. Reordering
 * and appending instead read the current order along with its id, build the new text in memory
 * through the rules of mods_cfg_text, and hand both id and text to replace_profile_order. Those
 * two answer from the text just written instead of reading it back.
 */
#include "kenshi/profiles/profile_mods_cfg.h"

#include <unordered_set>
#include <utility>

#include "core/display_path.h"
#include "core/files/atomic_write.h"
#include "core/files/file_handle.h"
#include "core/files/file_steps.h"
#include "core/files/read_limited.h"
#include "core/text/folder_name_id.h"
#include "core/text/unicode.h"
#include "kenshi/data_folder_hint.h"
#include "kenshi/game_layout.h"
#include "kenshi/profiles/mods_cfg_text.h"
#include "kenshi/profiles/profile_order_change.h"

namespace tallowbox::kenshi {
namespace {

namespace fs = std::filesystem;

// Seeding without the existence check: the profile file becomes the game's list or empty. Renamed
// into place whole and synced: a copy cut short would count as the profile's own list from then on,
// and Play would hand it to the game.
Result<void> copy_live_into_profile(const fs::path& mods_cfg, const fs::path& installation_path) {
    // Comes first because both the copy and the empty file below are written into this folder.
    if (auto created = create_profile_folder(mods_cfg); !created) return created;
    fs::path live = live_mods_cfg(installation_path);
    // A game without a plain data/mods.cfg is no failure: the profile then gets an empty file,
    // which from then on counts as its own list.
    if (is_plain_file(live)) {
        if (auto copied = copy_file_replacing(live, mods_cfg, true); !copied) {
            return profile_write_failed("Tallowbox could not copy the live mods.cfg into this profile. ", mods_cfg,
                                        copied.error());
        }
    } else if (auto written = atomic_replace_by_step(mods_cfg, ""); !written) {
        return profile_write_failed("Tallowbox could not create an empty mods.cfg for this profile. ", mods_cfg,
                                    written.error().error);
    }
    return {};
}

}  // namespace

// The functions here that take a profile id get their file through this one, so a refused id ends
// the call before the profile's file is read or written.
Result<fs::path> profile_mods_cfg_path(const fs::path& profiles_dir, const std::string& profile_id) {
    auto profile = profile_folder(profiles_dir, profile_id);
    if (!profile) return std::move(profile).error();
    return *profile / "mods.cfg";
}

Result<KenshiProfileModsCfg> read_kenshi_profile_mods_cfg(const fs::path& profiles_dir, const std::string& profile_id) {
    auto file = profile_mods_cfg_path(profiles_dir, profile_id);
    if (!file) return std::move(file).error();
    return read_profile_mods_cfg_file(profile_id, *file);
}

Result<KenshiProfileModsCfg> read_profile_mods_cfg_file(const std::string& profile_id, const fs::path& mods_cfg) {
    // The answer for a profile without a file: not existing, no entries, no text. A file that is
    // there but cannot be read is an error instead, so a caller cannot mistake it for an empty
    // order.
    KenshiProfileModsCfg result{profile_id, display_path(mods_cfg), false, 0, ""};
    if (!is_plain_file(mods_cfg)) return result;
    auto text = read_utf8_file(mods_cfg);
    if (!text) {
        return command_error("PROFILE_READ", "Tallowbox could not read this profile mods.cfg. " +
                                                 data_folder_hint(mods_cfg.parent_path()));
    }
    result.exists = true;
    result.entry_count = count_mods_cfg_entries(*text);
    result.text = std::move(text).value();
    return result;
}

KenshiProfileModsCfg profile_mods_cfg_as_written(const std::string& profile_id, const fs::path& mods_cfg,
                                                 std::string text) {
    // Counted before the return, which moves the text away.
    const auto entries = count_mods_cfg_entries(text);
    return {profile_id, display_path(mods_cfg), true, entries, std::move(text)};
}

Result<bool> ensure_profile_mods_cfg(const fs::path& profiles_dir, const std::string& profile_id,
                                     const fs::path& installation_path) {
    auto file = profile_mods_cfg_path(profiles_dir, profile_id);
    if (!file) return std::move(file).error();
    return ensure_profile_mods_cfg_file(*file, installation_path);
}

Result<bool> ensure_profile_mods_cfg_file(const fs::path& mods_cfg, const fs::path& installation_path) {
    // Only presence matters: a profile file that is empty is still the profile's own list and is
    // not seeded again.
    if (is_plain_file(mods_cfg)) return false;
    if (auto copied = copy_live_into_profile(mods_cfg, installation_path); !copied) return std::move(copied).error();
    return true;
}

Result<KenshiProfileModsCfg> sync_profile_mods_cfg(const fs::path& profiles_dir, const std::string& profile_id,
                                                   const fs::path& installation_path) {
    // Checked before the copy because a wrongly chosen folder would have no data/mods.cfg, and the
    // copy would then replace the profile's order with an empty file.
    if (auto valid = validate_kenshi_install(installation_path); !valid) return std::move(valid).error();
    auto file = profile_mods_cfg_path(profiles_dir, profile_id);
    if (!file) return std::move(file).error();
    if (auto copied = copy_live_into_profile(*file, installation_path); !copied) return std::move(copied).error();
    return read_kenshi_profile_mods_cfg(profiles_dir, profile_id);
}

Result<KenshiProfileModsCfg> replace_profile_load_order(const fs::path& profiles_dir, const std::string& profile_id,
                                                        const std::vector<std::string>& modules) {
    // Normalizing comes first for two reasons: a bad name ends the call before the file is read,
    // and mods_cfg_with_modules relies on names that are trimmed and free of repeats.
    auto names = normalize_module_names(modules);
    if (!names) return std::move(names).error();
    auto file = profile_mods_cfg_path(profiles_dir, profile_id);
    if (!file) return std::move(file).error();
    // The file's own lines that name no module are the player's and stay; a file that cannot be
    // read is refused rather than written over, and one saved after it was read is never replaced.
    auto current = read_order_as_read(*file);
    if (!current) return std::move(current).error();
    auto text = mods_cfg_with_modules(current->text, *names);
    // The id taken with the text goes along, tying the write to the file this new order was built
    // from. Reading the id afresh here would lose that tie.
    if (auto written = replace_profile_order(*file, current->id, text); !written) return std::move(written).error();
    return profile_mods_cfg_as_written(profile_id, *file, std::move(text));
}

Result<std::vector<std::string>> modules_to_append(const std::vector<std::string>& modules) {
    auto names = normalize_module_names(modules);
    if (!names) return std::move(names).error();
    // Entries that are all blank pass normalization and leave nothing, so this is tested on the
    // result and not on the list given.
    if (names->empty()) {
        return command_error("MOD_MODULE_MISSING",
                             "Provide at least one .mod module name to add to this profile load order.");
    }
    return names;
}

// For the text "#x", "A.mod" and the names "a.MOD", "B.mod", the lines become "#x", "A.mod",
// "B.mod", with B.mod added and a.MOD already present, in the caller's spelling. Repeats within
// the old text are kept as they are.
AppendedOrder append_to_order(std::string_view text, const std::vector<std::string>& names) {
    AppendedOrder order;
    std::unordered_set<std::string> listed;
    for (std::string_view line : mods_cfg_trimmed_lines(text)) {
        order.lines.emplace_back(line);
        // Comment lines go into the set as well, without effect: a checked name cannot start with
        // "#". New names are not put in, since normalized names hold no repeats.
        listed.insert(to_lower_ascii(line));
    }
    for (const auto& name : names) {
        if (listed.contains(to_lower_ascii(name))) {
            order.already_present.push_back(name);
        } else {
            order.lines.push_back(name);
            order.added.push_back(name);
        }
    }
    return order;
}

Result<std::string> profile_order_base(const fs::path& mods_cfg, const fs::path& installation_path) {
    const fs::path live = live_mods_cfg(installation_path);
    // The profile's file wins whenever it exists, even when empty; the game's list is used only in
    // its absence. With neither, the order starts from nothing.
    const fs::path& base = is_plain_file(mods_cfg) ? mods_cfg : live;
    if (!is_plain_file(base)) return std::string();
    auto text = read_utf8_file(base);
    if (!text) {
        return command_error("PROFILE_READ", "Tallowbox could not read this profile mods.cfg. " +
                                                 data_folder_hint(mods_cfg.parent_path()));
    }
    return std::move(text).value();
}

Result<KenshiModsAppendResult> append_profile_modules(const fs::path& profiles_dir, const std::string& profile_id,
                                                      const fs::path& installation_path,
                                                      const std::vector<std::string>& modules) {
    // Precedes the rest because a profile without its own file takes its starting order from this
    // installation.
    if (auto valid = validate_kenshi_install(installation_path); !valid) return std::move(valid).error();
    auto file = profile_mods_cfg_path(profiles_dir, profile_id);
    if (!file) return std::move(file).error();
    // Names are checked before anything is read; the new order is written once, whole, in place of
    // the profile's file as it was read (or where it had none, beside nothing).
    auto names = modules_to_append(modules);
    if (!names) return std::move(names).error();
    auto current = read_order_as_read(*file);
    if (!current) return std::move(current).error();
    // Without an id the profile had no file when read, so the order starts from the game's list.
    // That list is not copied into the profile first: a single write puts down the seeded lines
    // and the new modules together, and a failure before it leaves the profile without a file.
    auto base = current->id ? Result<std::string>(current->text) : profile_order_base(*file, installation_path);
    if (!base) return std::move(base).error();
    auto appended = append_to_order(*base, *names);
    // This reference stays good across the next statement, which moves out only the two name lists
    // and leaves the lines in place. The result's mods_cfg stays blank until the write has
    // succeeded.
    const auto& lines = appended.lines;
    KenshiModsAppendResult result{profile_id, std::move(appended.added), std::move(appended.already_present), {}};
    // Written also when nothing was added, so the file is left in its clean written form.
    auto text = mods_cfg_written_form(lines);
    if (auto written = replace_profile_order(*file, current->id, text); !written) return std::move(written).error();
    result.mods_cfg = profile_mods_cfg_as_written(profile_id, *file, std::move(text));
    return result;
}

Result<void> validate_kenshi_install(const fs::path& installation_path) {
    static constexpr ErrorText kNotKenshi{
        "INSTALL_INVALID", "This Kenshi folder does not look valid. Select the folder that contains kenshi_x64.exe."};
    if (!is_plain_file(game_executable(installation_path))) return refuse_kenshi_folder(installation_path, kNotKenshi);
    return {};
}

}  // namespace tallowbox::kenshi
