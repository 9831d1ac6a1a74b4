/*
 * Turns a pack folder on disk into one change to the game's mods folder and the profile's load
 * order. The apply function checks the arguments, gathers candidate folders from the pack and its
 * "mods" subfolder, sorts them, and settles their install names and the pack's load order, all by
 * reading. It then hands the mods and a callback to apply_mods_change. The callback fills the load
 * order, the missing modules and the written text through references to the apply function's
 * locals, so the answer can only be completed after that call returns.
 */
#include "kenshi/mods/pack_apply.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "core/display_path.h"
#include "core/files/file_handle.h"
#include "core/files/file_steps.h"
#include "core/files/fs_error.h"
#include "core/files/read_limited.h"
#include "core/text/folder_name_id.h"
#include "core/text/unicode.h"
#include "core/text/utf8.h"
#include "kenshi/mods/mods_change.h"
#include "kenshi/profiles/mods_cfg_text.h"

namespace tallowbox::kenshi {
namespace {

namespace fs = std::filesystem;

// Sort key made from the last path component alone, so folders from the pack and from its "mods"
// subfolder interleave by name instead of grouping by parent.
std::string lower_name(const fs::path& path) { return to_lower_ascii(utf8_lossy(path.filename().native())); }

// `name` serves both as the file looked for in the pack and as the source reported in the result;
// `unreadable` is the message for a failed read or invalid text.
struct LoadOrderFile {
    const char* name;
    const char* unreadable;
};

// A player's list of a few thousand modules is about 100 KiB.
constexpr std::uint64_t kPackLoadOrderLimit = 4 * 1024 * 1024;

// Array order is precedence: when both files exist, loadorder.txt is never opened.
constexpr LoadOrderFile kLoadOrderFiles[] = {
    {"mods.cfg", "Tallowbox could not read the pack mods.cfg. Check file permissions."},
    {"loadorder.txt", "Tallowbox could not read the pack loadorder.txt. Check file permissions."},
};

// Two folders of the pack that would be installed under one name: the second would replace the
// first, each backed up on the way, with nothing to tell the player which one the game now has.
// Names equal ignoring ASCII case count as one, as the game under Proton finds its folders and as
// module names compare everywhere.
Result<void> refuse_folders_named_twice(const std::vector<fs::path>& folders, const std::vector<std::string>& names) {
    // Maps each lowercased name to the index of its first holder, so the message can show both
    // folders and the original spelling.
    std::unordered_map<std::string, std::size_t> first_named;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // try_emplace leaves an existing entry alone. With names "Foo", "Bar", "foo", index 2
        // finds key "foo" still holding 0, and the message names "Foo and foo"; two folders both
        // named "Foo" are given as just "Foo".
        const auto [first, fresh] = first_named.try_emplace(to_lower_ascii(names[i]), i);
        if (fresh) continue;
        const auto& earlier = names[first->second];
        const std::string named = earlier == names[i]
                                      ? earlier
                                      : earlier + " and " + names[i] +
                                            ", which differ only in letter case, so the game could load either";
        return command_error("PACK_SOURCE_INVALID", "That pack holds two mod folders named " + named + ": " +
                                                        display_path(folders[first->second]) + " and " +
                                                        display_path(folders[i]) +
                                                        ". Keep one of them in the pack, then try again.");
    }
    return {};
}

}  // namespace

Result<std::vector<fs::path>> scan_pack_mod_folders(const fs::path& folder) {
    auto entries = list_folder(folder);
    if (!entries) {
        if (classify_fs_error(entries.error()) == FsErrorKind::kPermissionDenied) {
            return command_error("PERMISSION_FAILURE", "Tallowbox does not have permission to read that pack folder.");
        }
        return command_error("PACK_SOURCE_INVALID", "Tallowbox could not read that pack folder.");
    }
    std::vector<fs::path> folders;
    for (const auto& entry : *entries) {
        // A "mods" folder is a container of mods rather than a mod itself, so it is passed over in
        // any ASCII case; the apply function scans it with a call of its own.
        if (!is_folder(entry.path) || to_lower_ascii(entry.name) == "mods") continue;
        if (!list_mod_modules(entry.path).empty()) folders.push_back(entry.path);
    }
    // Finding nothing is a success here, since the mods may all be in the other place scanned; the
    // caller refuses only when both come up empty.
    return folders;
}

Result<PackLoadOrder> read_pack_load_order(const fs::path& pack_folder) {
    for (const auto& file : kLoadOrderFiles) {
        fs::path path = pack_folder / file.name;
        auto shown = [&] { return "The pack's " + std::string(file.name) + " (" + display_path(path) + ")"; };
        // Opened without waiting and judged by what was opened: a file swapped for a named pipe
        // after a look at it would otherwise hold the open for ever.
        auto text = read_limited_regular(path, kPackLoadOrderLimit);
        if (!text) {
            const auto& failure = text.error();
            // Only a missing file leads on to the next name. A mods.cfg that exists but fails in
            // another way ends the read with an error, so the pack is never applied with a
            // lower-precedence order unnoticed.
            if (failure.error == std::errc::no_such_file_or_directory) continue;
            if (failure.too_large) {
                return command_error("PACK_SOURCE_INVALID",
                                     shown() + " is larger than any load order (" +
                                         std::to_string(kPackLoadOrderLimit / (1024 * 1024)) +
                                         " MiB at most). Remove it, or keep only its module names, then try again.");
            }
            if (failure.error == not_a_regular_file()) {
                return command_error("PACK_SOURCE_INVALID", shown() + " is not a file. Remove it, then try again.");
            }
            return command_error("PACK_LOAD_ORDER_READ", file.unreadable);
        }
        if (!is_valid_utf8(*text)) return command_error("PACK_LOAD_ORDER_READ", file.unreadable);
        std::vector<std::string> names;
        // The text lives only for this pass of the loop, so each line is copied into its own
        // string.
        for (std::string_view line : mods_cfg_entry_lines(*text)) names.emplace_back(line);
        // A file without entry lines still gives an engaged, empty list, which is distinct from
        // the nullopt returned when neither file exists.
        return PackLoadOrder{std::move(names), file.name};
    }
    return PackLoadOrder{std::nullopt, "discovered"};
}

Result<KenshiPackApplyResult> apply_kenshi_pack_folder(const fs::path& profiles_dir, const fs::path& backups_dir,
                                                       const std::string& profile_id, const fs::path& installation_path,
                                                       const fs::path& pack_folder) {
    if (auto valid = validate_kenshi_install(installation_path); !valid) return std::move(valid).error();
    if (auto valid = validate_profile_id(profile_id); !valid) return std::move(valid).error();
    if (!is_folder(pack_folder)) {
        return command_error("PACK_SOURCE_INVALID",
                             "Select a pack folder that contains Kenshi mod subfolders (and optionally mods.cfg or "
                             "loadorder.txt).");
    }
    auto candidates = scan_pack_mod_folders(pack_folder);
    if (!candidates) return std::move(candidates).error();
    if (is_folder(pack_folder / "mods")) {
        auto nested = scan_pack_mod_folders(pack_folder / "mods");
        if (!nested) return std::move(nested).error();
        candidates->insert(candidates->end(), nested->begin(), nested->end());
    }
    // Stable, so of two folders with equal keys the one directly in the pack stays ahead of the
    // one under "mods".
    std::ranges::stable_sort(*candidates, {}, lower_name);
    if (candidates->empty()) {
        return command_error("PACK_MODS_MISSING",
                             "That pack has no mod subfolders with .mod files. Put each mod in its own folder inside "
                             "the pack (or under a mods subfolder).");
    }
    // Everything that can refuse the pack is asked before the first write, so a refused pack
    // changes nothing.
    for (const auto& candidate : *candidates) {
        if (auto allowed = reject_runtime_folder(candidate); !allowed) return std::move(allowed).error();
    }
    // Runs parallel to the candidates: names[i] is the install name of candidate i, so neither may
    // be reordered from here on.
    std::vector<std::string> names;
    for (const auto& candidate : *candidates) {
        auto name = check_mod_source(installation_path, candidate);
        if (!name) return std::move(name).error();
        names.push_back(std::move(name).value());
    }
    if (auto once = refuse_folders_named_twice(*candidates, names); !once) return std::move(once).error();
    auto pack_order = read_pack_load_order(pack_folder);
    if (!pack_order) return std::move(pack_order).error();
    KenshiPackApplyResult result;
    result.profile_id = profile_id;
    result.pack_path = display_path(pack_folder);
    result.load_order_source = pack_order->source;
    // Without a pack file, load_order stays empty until the callback below fills it from the
    // installed modules.
    if (pack_order->names) {
        auto ordered = normalize_module_names(*pack_order->names);
        if (!ordered) return std::move(ordered).error();
        if (ordered->empty()) {
            return command_error("PACK_LOAD_ORDER_EMPTY",
                                 "The pack load-order file has no .mod names. Add one module filename per line, or "
                                 "remove the file to use discovered folder order.");
        }
        result.load_order = std::move(ordered).value();
    }

    auto mods_cfg = profile_mods_cfg_path(profiles_dir, profile_id);
    if (!mods_cfg) return std::move(mods_cfg).error();
    // The order the change writes, for the answer: once it stands, no read of the file may fail it.
    std::string written;
    ModsChangeRequest change{installation_path, backups_dir, profile_id, {}, *mods_cfg, {}};
    for (std::size_t i = 0; i < candidates->size(); ++i) change.mods.push_back({names[i], (*candidates)[i]});
    // The profile's whole order becomes the pack's, or the installed modules' in install order.
    change.profile_order = [&](const std::vector<KenshiInstalledModFolder>& installed) -> Result<std::string> {
        // Keeps the first spelling met, in install order: "A.mod" followed by "a.mod" in a later
        // folder yields only "A.mod".
        std::vector<std::string> discovered;
        std::unordered_set<std::string> discovered_keys;
        for (const auto& folder : installed) {
            for (const auto& name : folder.module_filenames) {
                if (discovered_keys.insert(to_lower_ascii(name)).second) discovered.push_back(name);
            }
        }
        if (pack_order->names) {
            // Cleared first so that a repeated call cannot list a module twice. Missing modules
            // are reported but stay in the order: with X.mod and Y.mod listed and only X.mod
            // installed, both are written and Y.mod is reported.
            result.missing_modules.clear();
            for (const auto& name : result.load_order) {
                if (!discovered_keys.contains(to_lower_ascii(name))) result.missing_modules.push_back(name);
            }
        } else {
            auto ordered = normalize_module_names(discovered);
            if (!ordered) return std::move(ordered).error();
            result.load_order = std::move(ordered).value();
        }
        written = mods_cfg_written_form(result.load_order);
        // `written` is captured by reference, so this returns a copy and the outer string keeps
        // the text for the answer.
        return written;
    };
    auto installed = apply_mods_change(change);
    if (!installed) return std::move(installed).error();
    result.installed = std::move(installed).value();
    // Must follow the change, because `written` is empty until the callback has run.
    result.mods_cfg = profile_mods_cfg_as_written(profile_id, *mods_cfg, std::move(written));
    return result;
}

}  // namespace tallowbox::kenshi
