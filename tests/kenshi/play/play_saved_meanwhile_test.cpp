#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "core/files/fs_error.h"
#include "kenshi/play/interrupted_plays.h"
#include "kenshi/play/play_preparation.h"
#include "platform/services.h"
#include "support/fake_clock.h"
#include "support/log_capture.h"
#include "support/loop_drive.h"
#include "support/once_at_step.h"
#include "support/temp_dir.h"

namespace tallowbox::kenshi {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using tallowbox::testing::read_file_text;
using tallowbox::testing::write_file;

const std::string kPlayersOrder = "the player's own.mod\n";

// A game in `game_folder` whose load order is "old.mod", profile p1's "new.mod" beside the backups in
// `data`, and the clock stopped at 2026-12-12 18:59:40 UTC.
struct PlayWorld {
    fs::path game;
    fs::path backups;
    fs::path profiles;
    fs::path live = game / "data" / "mods.cfg";
    testing::FakeClock clock;
    platform::ScopedPlatform scoped{{.clock = &clock}};

    PlayWorld(const fs::path& game_folder, const fs::path& data)
        : game(game_folder), backups(data / "backups"), profiles(data / "profiles") {
        clock.time = sys_days{2026y / 12 / 12} + 18h + 59min + 40s;
        write_file(game / "kenshi_x64.exe", "MZ");
        write_file(live, "old.mod\n");
        write_file(profiles / "p1" / "mods.cfg", "new.mod\n");
    }
    auto play() const { return apply_kenshi_profile_for_play(game, backups, profiles, "p1", "Main", false); }
};

// The game's data/mods.cfg saved by the player during Play, after Play backed it up: as Play keeps
// the old file aside, or as the profile's file takes its place. The load order Play applies is in
// the game, what it replaced (the player's) is in Play's backup, and the log says so and where.
// Without a save meanwhile the backup holds the file as it was and the log says nothing of it.
TEST(KenshiPlaySavedMeanwhile, TheLoadOrderPlayReplacedIsInItsBackup) {
    const struct {
        std::string what;
        std::optional<FsStep> at;
        bool beside;
    } moments[] = {{"no save meanwhile", std::nullopt, false},
                   {"saved as Play keeps the old file aside", FsStep::kLink, true},
                   {"saved as the profile's file takes its place", FsStep::kRename, false}};
    for (const auto& moment : moments) {
        testing::TempDir dir;
        const PlayWorld w(dir / "game", dir.path());
        const auto& live = w.live;
        const auto& game = w.game;
        const auto backup = w.backups / "20261212T185940Z";

        testing::LogCapture log;
        // The player's save of the load order from another program, made once, when Play comes to its
        // first `at` step that names the file, or with `beside`, a name beside it (a second name Play
        // gives the old file).
        std::optional<testing::OnceAtStep> player;
        if (moment.at) {
            player.emplace(
                [&](FsStep step, const fs::path& path) {
                    return step == *moment.at &&
                           (moment.beside ? path.parent_path() == live.parent_path() : path == live);
                },
                [&] { testing::save_by_rename(live, kPlayersOrder); });
        }
        auto played = w.play();
        const bool saved_meanwhile = player && player->done();
        player.reset();

        ASSERT_TRUE(played) << moment.what << ": " << played.error().message;
        EXPECT_EQ(saved_meanwhile, moment.at.has_value()) << moment.what;
        EXPECT_EQ(played->backup_path, backup.string()) << moment.what;
        EXPECT_EQ(read_file_text(live), "new.mod\n") << moment.what;
        EXPECT_EQ(read_file_text(backup / "data" / "mods.cfg"), saved_meanwhile ? kPlayersOrder : "old.mod\n")
            << moment.what;
        const auto records = log.records();
        const bool told = std::ranges::any_of(records, [&](const std::string& line) {
            return line.find("[WARN]") != std::string::npos &&
                   line.find(live.string() + " was saved by another program") != std::string::npos &&
                   line.find((backup / "data" / "mods.cfg").string()) != std::string::npos;
        });
        EXPECT_EQ(told, saved_meanwhile) << moment.what;
        EXPECT_EQ(testing::names_in(game / "data"), std::vector<std::string>{"mods.cfg"}) << moment.what;
    }
}

// On an exFAT drive, which cannot exchange two files, the game's data/mods.cfg saved by the player
// after Play kept the old one and before its one rename over it (as Play writes its journal): Play
// looks at the file just before that rename, changes nothing, and answers CONFIG_CHANGED; the
// player's text stays, and nothing of Play is left in the game's data folder.
TEST(KenshiPlaySavedMeanwhile, OnADriveThatCannotExchangeASaveBeforePlaysRenameStaysAndPlayStops) {
    testing::TempDir dir;
    testing::LoopDrive drive(dir / "drive", 64, testing::DriveFormat::kExfat);
    if (!drive.unavailable().empty()) GTEST_SKIP() << drive.unavailable();
    const PlayWorld w(drive.root() / "game", dir.path());
    // The journal is written three times before the renames: naming the backup, the temporary files'
    // folders, then the changes with the files kept.
    int journal_writes = 0;
    std::optional<testing::OnceAtStep> player(
        std::in_place,
        [&](FsStep step, const fs::path& path) {
            return step == FsStep::kRename && path == kenshi_play_switch_journal(w.backups) && ++journal_writes == 3;
        },
        [&] { testing::save_by_rename(w.live, kPlayersOrder); });
    auto played = w.play();
    ASSERT_TRUE(player->done());
    player.reset();
    ASSERT_FALSE(played);
    EXPECT_EQ(played.error().code, "CONFIG_CHANGED");
    EXPECT_EQ(read_file_text(w.live), kPlayersOrder);
    EXPECT_EQ(read_file_text(w.profiles / "p1" / "mods.cfg"), "new.mod\n");
    EXPECT_EQ(testing::names_in(w.game / "data"), std::vector<std::string>{"mods.cfg"});
}

}  // namespace
}  // namespace tallowbox::kenshi
