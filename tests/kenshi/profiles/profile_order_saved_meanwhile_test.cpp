#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/files/fs_error.h"
#include "core/files/recorded_change.h"
#include "kenshi/profiles/profile_mods_cfg.h"
#include "support/kenshi_fixture.h"
#include "support/loop_drive.h"
#include "support/once_at_step.h"
#include "support/temp_dir.h"

namespace tallowbox::kenshi {
namespace {

namespace fs = std::filesystem;
using tallowbox::testing::read_file_text;
using tallowbox::testing::write_file;

const std::string kPlayersOrder = "the player's own.mod\n";

// A command that rewrites a profile's load order from its own text: "ok", or the code answered.
struct OrderCommand {
    std::string what;
    std::function<std::string(const fs::path& profiles, const fs::path& game)> run;
    std::string written;          // the file's text after it, from "a.mod\n"
    std::string from_the_player;  // the same, from kPlayersOrder
};

template <typename T>
std::string answer_of(const Result<T>& answered) {
    return answered ? std::string("ok") : std::string(answered.error().code);
}

const OrderCommand kCommands[] = {
    {"setting the order",
     [](const fs::path& profiles, const fs::path&) {
         return answer_of(replace_profile_load_order(profiles, "p1", {"b.mod", "a.mod"}));
     },
     "b.mod\na.mod\n", "b.mod\na.mod\n"},
    {"adding modules",
     [](const fs::path& profiles, const fs::path& game) {
         return answer_of(append_profile_modules(profiles, "p1", game, {"c.mod"}));
     },
     "a.mod\nc.mod\n", "the player's own.mod\nc.mod\n"},
};

// A profile's load order saved by the player (an editor's save by rename) while a command rewrites it:
// as the command reads it, the command reads it again and makes its text from the player's; after the
// command read it (as it makes its private folder, before it names the file to replace; as its record
// is written), as its new file takes the name (its first rename that
// names the file: an exchange, or where the drive cannot exchange the old file stepping aside), or,
// where the drive cannot exchange, as its new file takes the name left free, the player's text stays
// and the answer is CONFIG_CHANGED. Without a save the command's text is written. Nothing of the
// command's is left beside the file. On the test folder's drive, exFAT and NTFS.
TEST(KenshiProfileOrderSavedMeanwhile, ASaveAfterTheReadKeepsThePlayersTextAndTheCommandChangesNothing) {
    struct Moment {
        std::string what;
        std::optional<FsStep> at;
        bool on_record;
        bool stops;  // the command changes nothing
    };
    const Moment moments[] = {{"no save meanwhile", std::nullopt, false, false},
                              {"saved as the command reads it", FsStep::kOpen, false, false},
                              {"saved as the command makes its private folder", FsStep::kCreateDir, false, true},
                              {"saved as the record is written", FsStep::kRename, true, true},
                              {"saved as the new file takes its place", FsStep::kRename, false, true},
                              {"saved as the new file takes the name left free", FsStep::kLink, false, true}};
    const std::optional<testing::DriveFormat> drives[] = {std::nullopt, testing::DriveFormat::kExfat,
                                                          testing::DriveFormat::kNtfs};
    for (const auto& format : drives) {
        testing::TempDir dir;
        std::optional<testing::LoopDrive> drive;
        if (format) {
            drive.emplace(dir / "drive", 64, *format);
            if (!drive->unavailable().empty()) GTEST_SKIP() << drive->unavailable();
        }
        const auto root = drive ? drive->root() : dir.path();
        int run = 0;
        for (const auto& command : kCommands) {
            for (const auto& moment : moments) {
                const auto what = command.what + ", " + moment.what + (format ? " on " + root.string() : "");
                const auto world = root / std::to_string(++run);
                const auto profiles = world / "profiles";
                const auto file = profiles / "p1" / "mods.cfg";
                testing::make_valid_kenshi(world / "game");
                write_file(file, "a.mod\n");
                std::optional<testing::OnceAtStep> player;
                if (moment.at) {
                    player.emplace(
                        [&](FsStep step, const fs::path& path) {
                            if (step != *moment.at) return false;
                            if (moment.on_record) return path.filename() == kChangeRecordName;
                            return step == FsStep::kCreateDir ? path.parent_path() == file.parent_path() : path == file;
                        },
                        [&] { testing::save_by_rename(file, kPlayersOrder); });
                }
                const auto answer = command.run(profiles, world / "game");
                const bool saved = player && player->done();
                player.reset();
                // A drive that can exchange never leaves the name free.
                const bool name_left_free = moment.at == FsStep::kLink;
                EXPECT_EQ(saved, moment.at.has_value() && (!name_left_free || format.has_value())) << what;
                EXPECT_EQ(answer, saved && moment.stops ? "CONFIG_CHANGED" : "ok") << what;
                const auto expected = !saved ? command.written : moment.stops ? kPlayersOrder : command.from_the_player;
                EXPECT_EQ(read_file_text(file), expected) << what;
                EXPECT_EQ(testing::names_in(file.parent_path()), std::vector<std::string>{"mods.cfg"}) << what;
            }
        }
    }
}

}  // namespace
}  // namespace tallowbox::kenshi
