#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <utility>

#include "core/files/file_steps.h"
#include "core/files/fs_error.h"
#include "core/files/replace_keeping_old.h"
#include "support/loop_drive.h"
#include "support/once_at_step.h"
#include "support/temp_dir.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;
using testing::DriveFormat;
using testing::LoopDrive;
using testing::read_file_text;
using testing::write_file;

// On an exFAT drive mounted through FUSE, which cannot exchange two files, a replace keeping the old
// file goes by renames: the old file ends under the kept name, and a save by another program in the
// moment the file's name is free stays, answered EEXIST, with the file it replaced kept.
TEST(ReplaceKeepingOldOnADriveThatCannotExchange, KeepsTheOldFileAndAFileSavedInBetween) {
    testing::TempDir dir;
    LoopDrive drive(dir / "drive", 64, DriveFormat::kExfat);
    if (!drive.unavailable().empty()) GTEST_SKIP() << drive.unavailable();
    const auto target = drive.root() / "a.cfg", kept = drive.root() / "a.cfg.previous";
    write_file(target, "old");
    write_file(kept, "earlier");
    auto exchanged = exchange_paths(target, kept);
    if (exchanged) GTEST_SKIP() << "this drive exchanges files";
    ASSERT_TRUE(exchange_unavailable(exchanged.error())) << exchanged.error().message();

    auto replaced = atomic_replace_keeping_old(target, kept, "new");
    ASSERT_TRUE(replaced.ok()) << replaced.error().error.message();
    EXPECT_TRUE(*replaced);
    EXPECT_EQ(read_file_text(target), "new");
    EXPECT_EQ(read_file_text(kept), "old");

    // Another program's save of the file by rename, made at the third rename naming it: on a file
    // system that cannot exchange, the new file's own, in the moment the name is free.
    std::atomic<int> renames = 0;
    std::optional<testing::OnceAtStep> player(
        std::in_place,
        [&](FsStep step, const fs::path& path) { return step == FsStep::kRename && path == target && ++renames == 3; },
        [&] { testing::save_by_rename(target, "the player's"); });
    auto refused = atomic_replace_keeping_old(target, kept, "newer");
    player.reset();
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().step, KeepingReplaceStep::kCommit);
    EXPECT_EQ(refused.error().error, std::errc::file_exists);
    EXPECT_EQ(read_file_text(target), "the player's");
    EXPECT_EQ(read_file_text(kept), "new");
    EXPECT_EQ(testing::names_in(drive.root()), (std::vector<std::string>{"a.cfg", "a.cfg.previous"}));
}

}  // namespace
}  // namespace tallowbox
