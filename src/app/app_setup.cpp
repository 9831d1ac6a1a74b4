#include "app/app_setup.h"

#include <system_error>
#include <vector>

#include "core/files/file_steps.h"
#include "core/files/leftover_temporaries.h"
#include "core/files/recorded_change.h"
#include "core/files/replace_folder.h"
#include "core/allocator_tuning.h"
#include "core/logging.h"
#include "app/temporary_folders.h"
#include "kenshi/backup_leftovers.h"
#include "kenshi/mods/mod_swap.h"
#include "kenshi/mods/mods_change.h"
#include "kenshi/mods/mods_change_journal.h"
#include "kenshi/play/interrupted_plays.h"
#include "kenshi/profiles/profile_order_change.h"
#include "valheim/bepinex/bepinex_cache.h"
#include "valheim/profile_recorded_changes.h"
#include "valheim/packs/pack_import.h"

namespace tallowbox {
namespace {

Result<void, std::string> create_folder(const std::filesystem::path& folder) {
    auto made = create_folders(folder);
    if (!made) return fail(made.error().message() + ": " + folder.string());
    return {};
}

}  // namespace

Result<std::unique_ptr<AppStorage>, std::string> app_setup(const platform::PathResolver& resolver,
                                                           const SetupHooks& hooks) {
    reuse_large_blocks();
    const auto started = std::filesystem::file_time_type::clock::now();
    auto data_dir = resolver.app_data_dir();
    if (!data_dir) return fail(data_dir.error());
    if (auto created = create_folder(*data_dir); !created) return fail(created.error());
    // Before anything below: settling and sweeping under a running copy would take what it has under way.
    auto writer_lock = platform::lock_data_folder(*data_dir);
    if (!writer_lock) return fail(writer_lock.error());
    auto log_dir = resolver.app_log_dir();
    if (!log_dir) return fail(log_dir.error());
    if (auto created = create_folder(*log_dir); !created) return fail(created.error());

    auto storage = make_app_storage(*data_dir);
    storage->writer_lock = std::move(*writer_lock);
    if (hooks.start_logging) hooks.start_logging(*log_dir);
    if (hooks.close_leftover_session_window) hooks.close_leftover_session_window();
    // A Kenshi mod change interrupted by a kill is finished or undone before anything looks at the
    // game, where its game folder is now; so is a replace the version before left.
    const auto& backups = storage->kenshi.backups_dir;
    const auto kenshi_games = kenshi_game_folders(*storage);
    const auto changes = kenshi::kenshi_mod_changes_dir(backups);
    if (auto settled = kenshi::finish_interrupted_mod_changes(changes, kenshi_games)) {
        log::info(log::kMain, "Settled " + std::to_string(settled) + " interrupted Kenshi mod changes");
    }
    const auto swaps = kenshi::kenshi_mod_swaps_dir(backups);
    if (auto settled = kenshi::finish_interrupted_mod_swaps(swaps)) {
        log::info(log::kMain, "Settled " + std::to_string(settled) + " interrupted Kenshi mod replaces");
    }
    // So is a change of a profile's own load order, before Play or anything else reads it.
    if (auto settled = kenshi::settle_interrupted_profile_orders(storage->kenshi.profiles_dir, started)) {
        log::info(log::kMain, "Settled " + std::to_string(settled) + " interrupted changes of Kenshi load orders");
    }
    // So is a Play killed among its renames, before the sweeps below take the old files it kept;
    // where one must wait for its game folder, they pass over the folders it still names.
    if (kenshi::put_back_interrupted_play(backups, kenshi_games, started)) {
        log::info(log::kMain, "Put back the game files of an interrupted Kenshi Play");
    }
    const auto unsettled = [&](const std::filesystem::path& folder) {
        return kenshi::interrupted_play_names(backups, folder);
    };
    if (auto removed = kenshi::remove_empty_backups(backups)) {
        log::info(log::kMain, "Removed " + std::to_string(removed) + " empty Kenshi backup folders");
    }
    // A pack import interrupted by a kill leaves its staging copy, or its previous copy set aside.
    valheim::sweep_pack_library(storage->valheim.packs_dir);
    // So does a BepInEx package fill: the new package being extracted, or the old one swapped out.
    if (auto removed = valheim::sweep_bepinex_cache(storage->valheim.bepinex_cache_dir, started)) {
        log::info(log::kMain, "Removed " + std::to_string(removed) + " leftover BepInEx package folders");
    }
    // A BepInEx runtime copy, catalog install or pack install into a profile killed among its swaps
    // is ended before the sweep below takes what it set aside; one that cannot yet keeps its folder
    // from that sweep.
    if (auto settled = valheim::settle_interrupted_profile_changes(storage->valheim.profiles_dir, started)) {
        log::info(log::kMain, "Settled " + std::to_string(settled) + " interrupted changes of Valheim profiles");
    }
    auto replacements = replacement_folders(*storage);
    std::erase_if(replacements, recorded_change_unsettled);
    // Private folders first: removing a temporary file inside one makes it look changed since the
    // start, and it would stay.
    if (auto removed = remove_leftover_replacements(replacements, started)) {
        log::info(log::kMain, "Removed " + std::to_string(removed) + " leftover folder replacements");
    }
    // Saves interrupted by a kill leave their temporary files behind; nothing else removes them.
    auto own_folders = temporary_folders(*storage);
    std::erase_if(own_folders, unsettled);
    if (auto removed = remove_leftover_temporaries(own_folders, started)) {
        log::info(log::kMain, "Removed " + std::to_string(removed) + " leftover temporary files");
    }
    // A save or restore of a configuration file in a sub-folder writes its temporary files there.
    if (auto removed = remove_our_leftover_temporaries_below(configuration_trees(*storage), started)) {
        log::info(log::kMain, "Removed " + std::to_string(removed) + " leftover temporary configuration files");
    }
    auto game_folders = game_temporary_folders(*storage, kenshi_games);
    std::erase_if(game_folders, unsettled);
    if (auto removed = remove_our_leftover_temporaries(game_folders, started)) {
        log::info(log::kMain, "Removed " + std::to_string(removed) + " leftover temporary files in game folders");
    }
    log::info(log::kMain, "tallowbox desktop milestone 2 started");
    return storage;
}

}  // namespace tallowbox
