#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/files/file_steps.h"
#include "core/files/fs_error.h"
#include "core/files/leftover_temporaries.h"
#include "core/files/replace_keeping_old.h"
#include "support/change_walks.h"
#include "support/file_step_kills.h"
#include "support/fs_step_log.h"
#include "support/loop_drive.h"
#include "support/once_at_step.h"
#include "support/temp_dir.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;
using testing::LoopDrive;
using testing::read_file_text;
using testing::WalkDrive;
using testing::write_file;

const std::string kEarlier = "earlier text\n";
const std::string kOld = "old text, as the game reads it\n";
const std::string kNew = "new text, as the editor saves it\n";
const std::string kPlayers = "the player's text, saved by another program\n";

// A drive holding a.cfg and, where a case asks, its earlier kept copy a.cfg.previous: the test
// folder's own, or exFAT or NTFS mounted through FUSE, which cannot exchange two files.
class KeepingWorld {
public:
    explicit KeepingWorld(WalkDrive drive) : drive_(testing::mount_walk_drive(drive, dir_ / "drive")) {
        fs::create_directories(root());
    }

    // Empty when the drive is there; else why not.
    std::string unavailable() const { return drive_ ? drive_->unavailable() : std::string(); }

    // The drive holds the file and, when `earlier_kept`, an earlier kept copy, and nothing else.
    void start_with(bool earlier_kept) const {
        for (const auto& entry : fs::directory_iterator(root())) fs::remove_all(entry.path());
        write_file(target_, kOld);
        if (earlier_kept) write_file(kept_, kEarlier);
    }

    Result<bool, KeepingReplaceFailure> replace(const std::string& bytes) const {
        return atomic_replace_keeping_old(target_, kept_, bytes);
    }

    fs::path root() const { return drive_ ? drive_->root() : dir_ / "world"; }
    std::vector<std::string> names() const { return testing::names_in(root()); }
    std::optional<std::string> kept_text() const {
        if (!fs::exists(kept_)) return std::nullopt;
        return read_file_text(kept_);
    }

protected:
    testing::TempDir dir_;
    std::unique_ptr<LoopDrive> drive_;
    const fs::path target_ = root() / "a.cfg";
    const fs::path kept_ = root() / "a.cfg.previous";
};

// An exFAT drive. Skipped where no such drive can be mounted.
class ReplaceKeepingOldOnADriveThatCannotExchange : public ::testing::Test, protected KeepingWorld {
protected:
    ReplaceKeepingOldOnADriveThatCannotExchange() : KeepingWorld(WalkDrive::kExfat) {}

    void SetUp() override {
        if (!unavailable().empty()) GTEST_SKIP() << unavailable();
        start_with(true);
        auto exchanged = exchange_paths(target_, kept_);
        if (exchanged) GTEST_SKIP() << "this drive exchanges files";
        ASSERT_TRUE(exchange_unavailable(exchanged.error())) << exchanged.error().message();
    }
};

const std::vector<std::string> kBoth = {"a.cfg", "a.cfg.previous"};

// Another program that saves the file again each time a rename names its kept copy.
fs::path saved_again_file, saved_again_kept;
int saved_again = 0;

void save_again_at_each_keep(FsStep step, const fs::path& path) {
    if (step != FsStep::kRename || path != saved_again_kept) return;
    testing::save_by_rename(saved_again_file, kPlayers + std::to_string(++saved_again));
}

// The file's bytes are kept under the kept name before the new file is renamed over it, and a save by
// another program meanwhile is kept in its turn; one made again each time the file is kept stays,
// answered EEXIST.
TEST_F(ReplaceKeepingOldOnADriveThatCannotExchange, KeepsTheOldFileAndAFileSavedInBetween) {
    auto replaced = replace(kNew);
    ASSERT_TRUE(replaced.ok()) << replaced.error().error.message();
    EXPECT_TRUE(*replaced);
    EXPECT_EQ(read_file_text(target_), kNew);
    EXPECT_EQ(kept_text(), kOld);
    EXPECT_EQ(names(), kBoth);

    // Saved by rename as the file's copy takes the kept name (the second rename naming it, after the
    // try at an exchange): the look before the new file's rename sees it.
    int renames = 0;
    std::optional<testing::OnceAtStep> player(
        std::in_place,
        [&](FsStep step, const fs::path& path) { return step == FsStep::kRename && path == kept_ && ++renames == 2; },
        [&] { testing::save_by_rename(target_, kPlayers); });
    auto newer = replace("newer");
    const bool saved = player->done();
    player.reset();
    ASSERT_TRUE(saved);
    ASSERT_TRUE(newer.ok()) << newer.error().error.message();
    EXPECT_EQ(read_file_text(target_), "newer");
    EXPECT_EQ(kept_text(), kPlayers);
    EXPECT_EQ(names(), kBoth);

    // Saved again at each rename naming the kept copy: after a few keeps, the last save stays.
    saved_again_file = target_;
    saved_again_kept = kept_;
    saved_again = 0;
    watch_fs_steps(&save_again_at_each_keep);
    auto refused = replace("newest");
    watch_fs_steps(nullptr);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().step, KeepingReplaceStep::kCommit);
    EXPECT_EQ(refused.error().error, std::errc::file_exists);
    EXPECT_EQ(read_file_text(target_), kPlayers + std::to_string(saved_again));
    EXPECT_EQ(kept_text(), kPlayers + std::to_string(saved_again - 1));
    EXPECT_EQ(names(), kBoth);
}

// Killed before each file step of a replace and inside each of its writes and copies, with and without
// an earlier kept copy, on exFAT, NTFS and the test folder's drive: after the start-up sweep of
// temporary files the file is there, old or new, and the kept name holds the old text once the file is
// new (before, the earlier kept copy, or what it holds between the replace's two renames), and nothing
// else is left. Between them, where the drive cannot exchange, the old file is kept and the new one not
// yet in; where it can, the new file holds the kept name, not yet traded in.
TEST(ReplaceKeepingOldKilled, AKillAtAnyStepLeavesTheFileOldOrNewAndNeverMissing) {
    const struct {
        WalkDrive drive;
        std::string between;  // what the kept name holds between the two renames
        int fewest_kills;     // a drive that exchanges takes the fewest steps
    } drives[] = {{WalkDrive::kExfat, kOld, 6}, {WalkDrive::kNtfs, kOld, 6}, {WalkDrive::kTestFolder, kNew, 5}};
    for (const auto& row : drives) {
        // Named apart, not bound: clang 14 cannot capture a structured binding.
        const auto drive = row.drive;
        const auto& between = row.between;
        const auto fewest_kills = row.fewest_kills;
        const KeepingWorld w(drive);
        if (!w.unavailable().empty()) GTEST_SKIP() << w.unavailable();
        const auto target = w.root() / "a.cfg";
        for (const bool earlier_kept : {true, false}) {
            const auto world = testing::drive_name(drive) +
                               (earlier_kept ? ", an earlier kept copy" : ", no kept copy");
            w.start_with(earlier_kept);
            const auto earlier = earlier_kept ? std::optional(kEarlier) : std::nullopt;
            int kept_between = 0;
            const int kills = testing::kill_at_distinct_file_steps(
                w.root(), [&] { (void)w.replace(kNew); },
                [&](const testing::KillPoint& point) {
                    const auto what = world + ", " + point.describe();
                    const auto folder = w.root();
                    remove_leftover_temporaries(std::span(&folder, 1), fs::file_time_type::clock::now());
                    ASSERT_TRUE(fs::exists(target)) << what;
                    const auto held = read_file_text(target);
                    const auto kept = w.kept_text();
                    if (held == kNew) {
                        EXPECT_EQ(kept, kOld) << what;
                    } else {
                        EXPECT_EQ(held, kOld) << what;
                        EXPECT_TRUE(kept == between || kept == earlier) << what << ": " << kept.value_or("(none)");
                        if (kept == between) ++kept_between;
                    }
                    const auto expected = kept ? kBoth : std::vector<std::string>{"a.cfg"};
                    EXPECT_EQ(w.names(), expected) << what;
                    w.start_with(earlier_kept);
                });
            EXPECT_GE(kills, fewest_kills) << world;
            // The walk reached the moment between the two renames.
            EXPECT_GT(kept_between, 0) << world;
        }
    }
}

// Each step kind failing with a full disk or a disk error, at its first occurrence, then its second,
// and so on until the replace goes through: the answer is a failure and the file is old, or the
// change stands where only a sync failed, as the answer says; no temporary file is left.
TEST_F(ReplaceKeepingOldOnADriveThatCannotExchange, AFailingStepLeavesTheFileOldOrAnswersThatTheChangeStands) {
    constexpr FsStep kSteps[] = {FsStep::kOpen,          FsStep::kRead,      FsStep::kWrite,      FsStep::kSync,
                                 FsStep::kRename,        FsStep::kCreateDir, FsStep::kList,       FsStep::kRemove,
                                 FsStep::kCopy,          FsStep::kLink,      FsStep::kSyncFolder, FsStep::kSyncDrive,
                                 FsStep::kStartWriteBack};
    for (const bool earlier_kept : {true, false}) {
        for (const auto step : kSteps) {
            for (const auto error : {std::errc::no_space_on_device, std::errc::io_error}) {
                int passes = 0;
                for (; passes < 50; ++passes) {
                    const auto what = std::string(earlier_kept ? "an earlier kept copy" : "no kept copy") + ", step " +
                                      std::to_string(static_cast<int>(step)) + " failing with " +
                                      std::make_error_code(error).message() + " after " + std::to_string(passes);
                    start_with(earlier_kept);
                    std::optional<Result<bool, KeepingReplaceFailure>> replaced;
                    {
                        ScopedFsFault failing(step, root(), error, passes);
                        replaced.emplace(replace(kNew));
                    }
                    const bool stands = replaced->ok() || replaced->error().step == KeepingReplaceStep::kSync;
                    if (!replaced->ok()) {
                        EXPECT_EQ(replaced->error().error, error) << what;
                    }
                    if (stands) {
                        EXPECT_EQ(read_file_text(target_), kNew) << what;
                        EXPECT_EQ(kept_text(), kOld) << what;
                        EXPECT_EQ(names(), kBoth) << what;
                        if (replaced->ok()) break;
                        continue;
                    }
                    EXPECT_EQ(read_file_text(target_), kOld) << what;
                    const auto kept = kept_text();
                    EXPECT_TRUE(kept == kOld || kept == (earlier_kept ? std::optional(kEarlier) : std::nullopt))
                        << what << ": " << kept.value_or("(none)");
                    EXPECT_EQ(names(), kept ? kBoth : std::vector<std::string>{"a.cfg"}) << what;
                }
                EXPECT_LT(passes, 50) << static_cast<int>(step);
            }
        }
    }
}

// Another program's save by rename, made just before each rename of a replace but its last: its text
// is never lost. Either the replace kept it under the kept name and went on, or it stays in the file
// and the answer is EEXIST. (A save in the moment before the last rename, the new file's over the
// file, is replaced unkept: without an exchange nothing closes that moment.)
TEST_F(ReplaceKeepingOldOnADriveThatCannotExchange, AFileSavedAtAnyRenameButTheLastIsNeverLost) {
    for (const bool earlier_kept : {true, false}) {
        start_with(earlier_kept);
        std::vector<testing::RenameEvent> renames;
        {
            testing::FsStepLog log;
            ASSERT_TRUE(replace(kNew).ok());
            renames = log.renames();
        }
        ASSERT_GE(renames.size(), 2u);
        EXPECT_EQ(renames.back().to, target_);
        for (std::size_t at = 0; at + 1 < renames.size(); ++at) {
            const auto what = std::string(earlier_kept ? "an earlier kept copy" : "no kept copy") +
                              ", saved before rename " + std::to_string(at + 1) + " of " +
                              std::to_string(renames.size());
            start_with(earlier_kept);
            // Each rename asks about its two names in a row: the first ask of the `at`th.
            std::size_t asked = 0;
            std::optional<testing::OnceAtStep> player(
                std::in_place,
                [&](FsStep step, const fs::path&) { return step == FsStep::kRename && asked++ == 2 * at; },
                [&] { testing::save_by_rename(target_, kPlayers); });
            auto replaced = replace(kNew);
            const bool saved = player->done();
            player.reset();
            EXPECT_TRUE(saved) << what;
            if (replaced.ok()) {
                EXPECT_EQ(read_file_text(target_), kNew) << what;
                EXPECT_EQ(kept_text(), kPlayers) << what;
            } else {
                EXPECT_EQ(replaced.error().step, KeepingReplaceStep::kCommit) << what;
                EXPECT_EQ(replaced.error().error, std::errc::file_exists) << what;
                EXPECT_EQ(read_file_text(target_), kPlayers) << what;
            }
            EXPECT_EQ(names(), kBoth) << what;
        }
    }
}

}  // namespace
}  // namespace tallowbox
