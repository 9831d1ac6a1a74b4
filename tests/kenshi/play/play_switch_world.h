#pragma once
// A Play that switches the game from one profile to another, so that all three of its files change:
// the load order, the plug-in list (RE_Kenshi off before, on after) and the record of the last Play.
// Its world lies in one folder, on whatever drive a test puts it: the game folder and Tallowbox's
// data folder (backups and profiles) side by side, the clock stopped so that backups and records
// are stamped alike run after run.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/app_storage.h"
#include "app/temporary_folders.h"
#include "core/files/leftover_temporaries.h"
#include "core/files/recorded_change.h"
#include "core/files/replace_folder.h"
#include "kenshi/backup_leftovers.h"
#include "kenshi/play/interrupted_plays.h"
#include "kenshi/play/play_preparation.h"
#include "support/fake_clock.h"
#include "support/kenshi_fixture.h"
#include "support/temp_dir.h"

namespace tallowbox::kenshi::testing_play {

inline std::filesystem::path switched_game(const std::filesystem::path& world) { return world / "game"; }

inline std::unique_ptr<AppStorage> switch_storage(const std::filesystem::path& world) {
    return make_app_storage(world / "data");
}

inline std::filesystem::path switch_journal(const std::filesystem::path& world) {
    return kenshi_play_switch_journal(switch_storage(world)->kenshi.backups_dir);
}

// "ok", or the answer's code and message.
inline std::string play_profile(const std::filesystem::path& world, const std::string& profile, bool re_kenshi) {
    const auto storage = switch_storage(world);
    auto played = apply_kenshi_profile_for_play(switched_game(world), storage->kenshi.backups_dir,
                                                storage->kenshi.profiles_dir, profile, profile, re_kenshi);
    return played ? std::string("ok") : std::string(played.error().code) + ": " + played.error().message;
}

// The game as profile p0's Play left it, RE_Kenshi off, an hour before `clock` stands; p1's load
// order differs. The load order before p0's Play is of the same length as p0's, so that the two
// backups hold the same names and sizes: a drive that keeps whole seconds and tells folders by their
// content (exFAT) cannot tell them apart where a walk's runs make them in one second, and a Play undone
// must take away its own backup, where its journal names it, never the other.
inline void make_switch_world(const std::filesystem::path& world, testing::FakeClock& clock) {
    using namespace std::chrono;
    const auto profiles = switch_storage(world)->kenshi.profiles_dir;
    testing::make_valid_kenshi(switched_game(world));
    testing::write_file(switched_game(world) / "Plugins_x64.cfg", "Plugin=Other\n");
    testing::write_file(switched_game(world) / "data/mods.cfg", "Omega.mod\nBeta.mod\n");
    testing::write_file(profiles / "p0/mods.cfg", "Alpha.mod\nBeta.mod\n");
    testing::write_file(profiles / "p1/mods.cfg", "Gamma.mod\n");
    clock.time = sys_days{2026y / 12 / 12} + 18h + 59min + 40s;
    if (play_profile(world, "p0", false) != "ok") ADD_FAILURE() << "the first Play failed";
    // The switch's backup gets a stamp of its own.
    clock.time += 1h;
}

// The switch to p1 with RE_Kenshi on.
inline std::string play_switch(const std::filesystem::path& world) { return play_profile(world, "p1", true); }

// What a start does with what Play left, as app_setup does it and in its order: a switch a kill stopped
// put back, then the sweeps of the data folder's and the game folder's leftovers, passing over the
// folders a switch not yet ended still names.
inline void start_after_play(const std::filesystem::path& world) {
    const auto started = std::filesystem::file_time_type::clock::now();
    const auto storage = switch_storage(world);
    const auto& backups = storage->kenshi.backups_dir;
    const std::filesystem::path games[] = {switched_game(world)};
    (void)put_back_interrupted_play(backups, games, started);
    const auto unsettled = [&](const std::filesystem::path& folder) { return interrupted_play_names(backups, folder); };
    (void)remove_empty_backups(backups);
    auto replacements = replacement_folders(*storage);
    std::erase_if(replacements, recorded_change_unsettled);
    (void)remove_leftover_replacements(replacements, started);
    auto own = temporary_folders(*storage);
    std::erase_if(own, unsettled);
    (void)remove_leftover_temporaries(own, started);
    auto game_folders = game_temporary_folders(*storage, games);
    std::erase_if(game_folders, unsettled);
    (void)remove_our_leftover_temporaries(game_folders, started);
}

}  // namespace tallowbox::kenshi::testing_play
