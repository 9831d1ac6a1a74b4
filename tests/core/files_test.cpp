#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "core/files/atomic_write.h"
#include "core/files/copy_tree.h"
#include "core/files/file_holds.h"
#include "core/files/file_steps.h"
#include "core/files/fs_error.h"
#include "core/files/leftover_temporaries.h"
#include "core/files/new_names.h"
#include "core/files/read_limited.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace tallowbox {
namespace {

bool only_target_in(const std::filesystem::path& folder) {
    int count = 0;
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(folder)) ++count;
    return count == 1;
}

TEST(AtomicReplace, ReplacesTheTargetAndLeavesNoTemporaryFile) {
    testing::TempDir dir;
    auto target = dir / "state-v1.json";
    testing::write_file(target, "old");
    ASSERT_TRUE(atomic_replace_by_step(target, "new").ok());
    EXPECT_EQ(testing::read_file_text(target), "new");
    EXPECT_TRUE(only_target_in(dir.path()));
}

TEST(AtomicReplace, AFailingStepLeavesThePreviousFileIntactAndNoTemporary) {
    for (auto step : {FsStep::kOpen, FsStep::kWrite, FsStep::kSync, FsStep::kRename}) {
        testing::TempDir dir;
        auto target = dir / "state-v1.json";
        testing::write_file(target, "previous");
        ScopedFsFault fault(step, dir.path(), std::errc::permission_denied);
        auto result = atomic_replace_by_step(target, "replacement");
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(classify_fs_error(result.error().error), FsErrorKind::kPermissionDenied);
        EXPECT_EQ(testing::read_file_text(target), "previous");
        EXPECT_TRUE(only_target_in(dir.path())) << static_cast<int>(step);
    }
}

TEST(AtomicReplace, MissingFolderIsNotFound) {
    testing::TempDir dir;
    auto result = atomic_replace_by_step(dir / "absent/file.json", "x");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().step, AtomicReplaceStep::kCreate);
    EXPECT_EQ(classify_fs_error(result.error().error), FsErrorKind::kNotFound);
}

TEST(AtomicCopy, ReplacesTheTargetByACopyAndAFailingStepLeavesItWhole) {
    testing::TempDir dir;
    auto source = dir / "a.cfg";
    auto target = dir / "a.cfg.previous";
    testing::write_file(source, "current");
    testing::write_file(target, "older");
    for (const auto& [step, scope] : {std::pair{FsStep::kCopy, dir.path()}, std::pair{FsStep::kRename, target}}) {
        ScopedFsFault fault(step, scope, std::errc::io_error);
        auto copied = atomic_copy_by_step(source, target);
        ASSERT_FALSE(copied.ok());
        EXPECT_EQ(copied.error().step, step == FsStep::kCopy ? AtomicReplaceStep::kWrite : AtomicReplaceStep::kCommit);
        EXPECT_EQ(testing::read_file_text(target), "older");
    }
    ASSERT_TRUE(atomic_copy_by_step(source, target).ok());
    EXPECT_EQ(testing::read_file_text(target), "current");
    std::size_t entries = 0;
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 2u);
}

TEST(ReadLimited, AcceptsExactlyTheLimitAndRefusesOneByteMore) {
    testing::TempDir dir;
    testing::write_file(dir / "at", std::string(100, 'a'));
    testing::write_file(dir / "over", std::string(101, 'a'));
    auto at = read_limited(dir / "at", 100);
    ASSERT_TRUE(at.ok());
    EXPECT_EQ(at->size(), 100u);
    auto over = read_limited(dir / "over", 100);
    ASSERT_FALSE(over.ok());
    EXPECT_TRUE(over.error().too_large);
    auto missing = read_limited(dir / "missing", 100);
    ASSERT_FALSE(missing.ok());
    EXPECT_FALSE(missing.error().too_large);
    EXPECT_EQ(classify_fs_error(missing.error().error), FsErrorKind::kNotFound);
}

TEST(FileHolds, OnlyExactlyTheBytesOfAReadableFile) {
    testing::TempDir dir;
    const std::string large(200'000, 'x');  // several reads
    testing::write_file(dir / "large", large);
    testing::write_file(dir / "empty", "");
    EXPECT_TRUE(file_holds(dir / "large", large));
    EXPECT_TRUE(file_holds(dir / "empty", ""));
    EXPECT_FALSE(file_holds(dir / "large", large.substr(1)));
    EXPECT_FALSE(file_holds(dir / "large", large + "x"));
    EXPECT_FALSE(file_holds(dir / "large", large.substr(0, 150'000) + "y" + large.substr(150'001)));
    EXPECT_FALSE(file_holds(dir / "missing", ""));
    for (auto step : {FsStep::kOpen, FsStep::kRead}) {
        ScopedFsFault fault(step, dir.path(), std::errc::io_error);
        EXPECT_FALSE(file_holds(dir / "large", large)) << static_cast<int>(step);
    }
}

TEST(FsFault, AppliesOnlyAtAndBelowItsScope) {
    ScopedFsFault fault(FsStep::kRead, "/a/b", std::errc::io_error);
    EXPECT_TRUE(injected_fs_error(FsStep::kRead, "/a/b/c"));
    EXPECT_TRUE(injected_fs_error(FsStep::kRead, "/a/b"));
    EXPECT_FALSE(injected_fs_error(FsStep::kRead, "/a/bc"));
    EXPECT_FALSE(injected_fs_error(FsStep::kWrite, "/a/b/c"));
}

TEST(StampedFolder, ATakenNameMovesOnToTheNextWithoutTouchingIt) {
    testing::TempDir dir;
    testing::write_file(dir / "backups" / "20261212T185940Z" / "kept.txt", "earlier");
    std::filesystem::create_directories(dir / "backups" / "20261212T185940Z-2");
    auto made = create_stamped_folder(dir / "backups", "20261212T185940Z", 100);
    ASSERT_TRUE(made.ok());
    EXPECT_EQ(*made, dir / "backups" / "20261212T185940Z-3");
    EXPECT_TRUE(std::filesystem::is_empty(*made));
    EXPECT_EQ(testing::read_file_text(dir / "backups" / "20261212T185940Z" / "kept.txt"), "earlier");

    auto exhausted = create_stamped_folder(dir / "backups", "20261212T185940Z", 3);
    ASSERT_FALSE(exhausted.ok());
    EXPECT_EQ(exhausted.error(), std::errc::file_exists);
}

TEST(CopyTree, CopiesWhatSkipLeavesAndPassesOverALoop) {
    testing::TempDir dir;
    testing::write_file(dir / "source" / "a.txt", "a");
    testing::write_file(dir / "source" / "sub" / "b.txt", "b");
    testing::write_file(dir / "source" / "cache" / "c.txt", "c");
    std::filesystem::create_directory_symlink(dir / "source", dir / "source" / "sub" / "up");
    auto skip = [](const ListedEntry& entry, bool folder) { return folder && entry.name == "cache"; };
    ASSERT_TRUE(copy_tree(dir / "source", dir / "target", skip).ok());
    EXPECT_EQ(testing::read_file_text(dir / "target" / "a.txt"), "a");
    EXPECT_EQ(testing::read_file_text(dir / "target" / "sub" / "b.txt"), "b");
    EXPECT_FALSE(std::filesystem::exists(dir / "target" / "cache"));
    EXPECT_FALSE(std::filesystem::exists(dir / "target" / "sub" / "up"));
}

TEST(CopyTree, ReportsTheFailedStepAndTakesBackWhatItMade) {
    struct Case {
        std::optional<FsStep> fault;  // armed on the whole tree; none: the source meets a folder twice
        TreeCopyStep step;
    };
    const Case cases[] = {
        {FsStep::kCreateDir, TreeCopyStep::kCreateFolder},
        {FsStep::kList, TreeCopyStep::kList},
        {FsStep::kCopy, TreeCopyStep::kCopyFile},
        {std::nullopt, TreeCopyStep::kRevisit},
    };
    for (const auto& c : cases) {
        testing::TempDir dir;
        testing::write_file(dir / "source" / "a.txt", "a");
        testing::write_file(dir / "shared" / "b.txt", "b");
        std::optional<ScopedFsFault> fault;
        if (c.fault) {
            fault.emplace(*c.fault, dir.path(), std::errc::permission_denied);
        } else {
            std::filesystem::create_directory_symlink(dir / "shared", dir / "source" / "one");
            std::filesystem::create_directory_symlink(dir / "shared", dir / "source" / "two");
        }
        auto copied = copy_tree(dir / "source", dir / "target");
        ASSERT_FALSE(copied.ok()) << static_cast<int>(c.step);
        EXPECT_EQ(copied.error().step, c.step);
        EXPECT_FALSE(std::filesystem::exists(dir / "target")) << static_cast<int>(c.step);
    }
}

TEST(CopyTree, AFileReachedASecondTimeThroughLinksFailsTheCopy) {
    namespace fs = std::filesystem;
    struct Case {
        std::string what;
        void (*arrange)(const fs::path& source, const fs::path& outside);
    };
    const Case cases[] = {
        {"two links to one file",
         [](const fs::path& source, const fs::path& outside) {
             fs::create_symlink(outside, source / "one");
             fs::create_symlink(outside, source / "two");
         }},
        {"a file and a link to it",
         [](const fs::path& source, const fs::path&) { fs::create_symlink(source / "a.txt", source / "z-link"); }},
        {"two hard links to one file",
         [](const fs::path& source, const fs::path& outside) {
             fs::create_hard_link(outside, source / "one");
             fs::create_hard_link(outside, source / "two");
         }},
    };
    for (const auto& c : cases) {
        testing::TempDir dir;
        testing::write_file(dir / "source" / "a.txt", "a");
        testing::write_file(dir / "source" / "sub" / "b.txt", "b");
        testing::write_file(dir / "outside.bin", std::string(4096, 'x'));
        c.arrange(dir / "source", dir / "outside.bin");
        auto copied = copy_tree(dir / "source", dir / "target");
        ASSERT_FALSE(copied.ok()) << c.what;
        EXPECT_EQ(copied.error().step, TreeCopyStep::kRevisit) << c.what;
        EXPECT_FALSE(fs::exists(dir / "target")) << c.what;
    }
    // Reached once, a linked file is copied as what it points to.
    testing::TempDir dir;
    testing::write_file(dir / "source" / "a.txt", "a");
    testing::write_file(dir / "outside.bin", "x");
    fs::create_symlink(dir / "outside.bin", dir / "source" / "one");
    ASSERT_TRUE(copy_tree(dir / "source", dir / "target").ok());
    EXPECT_EQ(testing::read_file_text(dir / "target" / "one"), "x");
    EXPECT_FALSE(fs::is_symlink(dir / "target" / "one"));
}

TEST(FileSizeLimit, ACopyCutShortLeavesTheReplacedFileWholeAndNoTemporary) {
    namespace fs = std::filesystem;
    struct Case {
        std::string what;
        bool (*copy)(const fs::path& source_folder, const fs::path& target_folder);
    };
    const Case cases[] = {
        {"one file",
         [](const fs::path& source, const fs::path& target) {
             return copy_file_replacing(source / "big.bin", target / "big.bin").ok();
         }},
        {"a tree", [](const fs::path& source, const fs::path& target) { return copy_tree(source, target).ok(); }},
    };
    for (const auto& c : cases) {
        testing::TempDir dir;
        testing::write_file(dir / "source" / "big.bin", std::string(4096, 'n'));
        testing::write_file(dir / "target" / "big.bin", "the old content");
        auto answer = testing::under_file_size_limit(
            1024, [&] { return c.copy(dir / "source", dir / "target") ? "copied" : "failed"; });
        EXPECT_EQ(answer, "failed") << c.what;
        EXPECT_EQ(testing::read_file_text(dir / "target" / "big.bin"), "the old content") << c.what;
        for (const auto& entry : fs::directory_iterator(dir / "target")) {
            EXPECT_FALSE(is_atomic_replace_temporary(entry.path().filename().native())) << c.what;
        }
    }
}

}  // namespace
}  // namespace tallowbox
