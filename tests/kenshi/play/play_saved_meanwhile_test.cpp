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
// the old file aside, as the profile's file takes its place (its first rename that names the file:
// an exchange, or where the drive cannot exchange the old file stepping aside), or, where the drive
// cannot exchange, as the profile's file takes the name left free. The player's text is never lost:
// in the first two, the load order Play applies is in the game, what it replaced (the player's) is in
// Play's backup, and the log says so and where; in the last, the player's save holds the name, and
// Play changes nothing and answers CONFIG_CHANGED. Without a save meanwhile the backup holds the file
// as it was and the log says nothing of it. Alike on the test folder's drive, exFAT and NTFS.
TEST(KenshiPlaySavedMeanwhile, TheLoadOrderPlayReplacedIsInItsBackupOrStaysInTheGame) {
    struct Moment {
        std::string what;
        std::optional<FsStep> at;
        bool beside;
    };
    const Moment moments[] = {{"no save meanwhile", std::nullopt, false},
                              {"saved as Play keeps the old file aside", FsStep::kLink, true},
                              {"saved as the profile's file takes its place", FsStep::kRename, false},
                              {"saved as the profile's file takes the name left free", FsStep::kLink, false}};
    const std::optional<testing::DriveFormat> drives[] = {std::nullopt, testing::DriveFormat::kExfat,
                                                          testing::DriveFormat::kNtfs};
    for (const auto& format : drives) {
        testing::TempDir dir;
        std::optional<testing::LoopDrive> drive;
        if (format) {
            drive.emplace(dir / "drive", 64, *format);
            if (!drive->unavailable().empty()) GTEST_SKIP() << drive->unavailable();
        }
        for (const auto& moment : moments) {
            const auto what = moment.what + (format ? " on " + drive->root().string() : std::string());
            const auto world = dir / moment.what;
            const PlayWorld w((drive ? drive->root() / moment.what : world) / "game", world);
            const auto& live = w.live;
            const auto backup = w.backups / "20261212T185940Z";

            testing::LogCapture log;
            // The player's save of the load order from another program, made once, when Play comes to
            // its first `at` step that names the file, or with `beside`, a name beside it (a second name
            // Play gives the old file).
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
            // A drive that can exchange never leaves the name free.
            const bool name_left_free = moment.at == FsStep::kLink && !moment.beside;
            EXPECT_EQ(saved_meanwhile, moment.at.has_value() && (!name_left_free || format.has_value())) << what;
            EXPECT_EQ(testing::names_in(w.game / "data"), std::vector<std::string>{"mods.cfg"}) << what;
            if (name_left_free && saved_meanwhile) {
                ASSERT_FALSE(played) << what;
                EXPECT_EQ(played.error().code, "CONFIG_CHANGED") << what;
                EXPECT_EQ(read_file_text(live), kPlayersOrder) << what;
                EXPECT_FALSE(fs::exists(backup)) << what;
                continue;
            }
            ASSERT_TRUE(played) << what << ": " << played.error().message;
            EXPECT_EQ(played->backup_path, backup.string()) << what;
            EXPECT_EQ(read_file_text(live), "new.mod\n") << what;
            EXPECT_EQ(read_file_text(backup / "data" / "mods.cfg"), saved_meanwhile ? kPlayersOrder : "old.mod\n")
                << what;
            const auto records = log.records();
            const bool told = std::ranges::any_of(records, [&](const std::string& line) {
                return line.find("[WARN]") != std::string::npos &&
                       line.find(live.string() + " was saved by another program") != std::string::npos &&
                       line.find((backup / "data" / "mods.cfg").string()) != std::string::npos;
            });
            EXPECT_EQ(told, saved_meanwhile) << what;
        }
    }
}

}  // namespace
}  // namespace tallowbox::kenshi
