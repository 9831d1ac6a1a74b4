#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "core/files/atomic_write.h"
#include "core/files/copy_tree.h"
#include "core/files/file_handle.h"
#include "core/files/file_holds.h"
#include "core/files/entry_identity.h"
#include "core/files/file_steps.h"
#include "core/files/interrupted_replace.h"
#include "core/files/fs_error.h"
#include "core/files/later_removal.h"
#include "core/files/leftover_temporaries.h"
#include "core/files/new_names.h"
#include "core/files/read_limited.h"
#include "core/files/replace_folder.h"
#include "core/files/replace_keeping_old.h"
#include "core/files/replace_together.h"
#include "core/files/unsynced_change.h"
#include "support/file_size_limit.h"
#include "support/file_step_kills.h"
#include "support/kill_loop.h"
#include "support/temp_dir.h"

namespace tallowbox {
namespace {

using testing::names_in;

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

// Each way of putting a whole file under its name, asked to reach the disk: where the folder's sync
// after the rename fails, the new file stands, no temporary is left, and the error says the change is
// made but may not be on the disk, keeping its cause.
TEST(AtomicReplace, AFolderSyncThatFailsAfterTheRenameIsAChangeThatStands) {
    struct Case {
        const char* what;
        std::error_code (*replace)(const std::filesystem::path& target, const std::filesystem::path& source);
    };
    const Case cases[] = {
        {"atomic_replace_by_step",
         [](const std::filesystem::path& target, const std::filesystem::path&) {
             auto replaced = atomic_replace_by_step(target, "new");
             return replaced ? std::error_code() : replaced.error().error;
         }},
        {"write_file_replacing",
         [](const std::filesystem::path& target, const std::filesystem::path&) {
             auto replaced = write_file_replacing(target, "new", true);
             return replaced ? std::error_code() : replaced.error();
         }},
        {"copy_file_replacing",
         [](const std::filesystem::path& target, const std::filesystem::path& source) {
             auto replaced = copy_file_replacing(source, target, true);
             return replaced ? std::error_code() : replaced.error();
         }},
    };
    for (const auto& c : cases) {
        testing::TempDir dir;
        testing::write_file(dir / "source", "new");
        const auto target = dir / "folder/target";
        testing::write_file(target, "old");
        std::error_code error;
        {
            ScopedFsFault failing(FsStep::kSyncFolder, dir / "folder", std::errc::io_error);
            error = c.replace(target, dir / "source");
        }
        EXPECT_TRUE(is_unsynced_change(error)) << c.what << ": " << error.message();
        EXPECT_EQ(error, std::errc::io_error) << c.what;
        EXPECT_EQ(testing::read_file_text(target), "new") << c.what;
        EXPECT_TRUE(only_target_in(dir / "folder")) << c.what;
    }
}

TEST(AtomicReplace, MissingFolderIsNotFound) {
    testing::TempDir dir;
    auto result = atomic_replace_by_step(dir / "absent/file.json", "x");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().step, AtomicReplaceStep::kCreate);
    EXPECT_EQ(classify_fs_error(result.error().error), FsErrorKind::kNotFound);
}

ino_t inode_of(const std::filesystem::path& file) {
    struct stat status {};
    return ::stat(file.c_str(), &status) == 0 ? status.st_ino : 0;
}

// The kept name ends holding the old file itself, whatever stood there before and whatever other
// names the old file has; the new file holds the target's name.
TEST(ReplaceKeepingOld, KeepsTheOldFileItself) {
    struct Case {
        std::string name;
        bool earlier_kept;  // a kept copy is there before
        bool second_name;   // the target has another name besides its own
    };
    const Case cases[] = {
        {"earlier kept copy", true, false},
        {"first kept copy", false, false},
        {"target with a second name", true, true},
    };
    const std::string old_text = "old\r\n" + std::string(70'000, 'o'), new_text = "new\n";
    for (const auto& c : cases) {
        testing::TempDir dir;
        auto target = dir / "a.cfg";
        auto kept = dir / "a.cfg.previous";
        testing::write_file(target, old_text);
        if (c.earlier_kept) testing::write_file(kept, "earlier");
        if (c.second_name) std::filesystem::create_hard_link(target, dir / "other");
        const auto old_inode = inode_of(target);
        auto replaced = atomic_replace_keeping_old(target, kept, new_text);
        ASSERT_TRUE(replaced.ok()) << c.name;
        EXPECT_TRUE(*replaced) << c.name;
        EXPECT_EQ(testing::read_file_text(target), new_text) << c.name;
        EXPECT_EQ(testing::read_file_text(kept), old_text) << c.name;
        EXPECT_EQ(inode_of(kept), old_inode) << c.name;
        auto expected = c.second_name ? std::vector<std::string>{"a.cfg", "a.cfg.previous", "other"}
                                      : std::vector<std::string>{"a.cfg", "a.cfg.previous"};
        EXPECT_EQ(names_in(dir.path()), expected) << c.name;
    }
}

TEST(ReplaceKeepingOld, WithoutATargetKeepsNothing) {
    testing::TempDir dir;
    testing::write_file(dir / "a.cfg.previous", "earlier");
    auto replaced = atomic_replace_keeping_old(dir / "a.cfg", dir / "a.cfg.previous", "new");
    ASSERT_TRUE(replaced.ok());
    EXPECT_FALSE(*replaced);
    EXPECT_EQ(testing::read_file_text(dir / "a.cfg"), "new");
    EXPECT_EQ(testing::read_file_text(dir / "a.cfg.previous"), "earlier");
}

TEST(ReplaceKeepingOld, AFailingStepLeavesTheFileOldAndTheKeptCopyWholeWithNoTemporary) {
    struct Case {
        std::vector<std::pair<FsStep, std::string>> refused;  // each step's scope in the folder, empty for all
        KeepingReplaceStep step;
        std::string kept_after;
    };
    const Case cases[] = {
        {{{FsStep::kOpen, ""}}, KeepingReplaceStep::kCreate, "earlier"},
        {{{FsStep::kWrite, ""}}, KeepingReplaceStep::kWrite, "earlier"},
        {{{FsStep::kRename, "a.cfg.previous"}}, KeepingReplaceStep::kKeep, "earlier"},
        {{{FsStep::kRename, "a.cfg"}}, KeepingReplaceStep::kCommit, "earlier"},
    };
    for (const auto& c : cases) {
        testing::TempDir dir;
        testing::write_file(dir / "a.cfg", "old");
        testing::write_file(dir / "a.cfg.previous", "earlier");
        std::vector<std::unique_ptr<ScopedFsFault>> faults;
        for (const auto& [step, scope] : c.refused) {
            faults.push_back(std::make_unique<ScopedFsFault>(step, dir / scope, std::errc::io_error));
        }
        auto replaced = atomic_replace_keeping_old(dir / "a.cfg", dir / "a.cfg.previous", "new");
        faults.clear();
        ASSERT_FALSE(replaced.ok()) << static_cast<int>(c.step);
        EXPECT_EQ(replaced.error().step, c.step);
        EXPECT_EQ(testing::read_file_text(dir / "a.cfg"), "old");
        EXPECT_EQ(testing::read_file_text(dir / "a.cfg.previous"), c.kept_after);
        EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"a.cfg", "a.cfg.previous"}));
    }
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

// A pipe tells no size, so the text grows step by step as it is read; a file tells its size.
TEST(ReadLimited, ReadsWholeWhetherOrNotTheSizeIsKnown) {
    testing::TempDir dir;
    std::string large(200'000, 'x');
    large[150'000] = 'y';
    testing::write_file(dir / "large", large);
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    const struct {
        const char* name;
        std::uint64_t limit;
        bool too_large;
    } cases[] = {
        {"large", 200'000, false}, {"large", 199'999, true}, {"pipe", 200'000, false}, {"pipe", 199'999, true}};
    for (const auto& c : cases) {
        std::thread writer;
        if (std::string_view(c.name) == "pipe") {
            writer = std::thread([&] {
                // Opening blocks until the reader opens. A refused read closes before all is written:
                // the write then fails instead of raising SIGPIPE, held for this thread.
                sigset_t pipe_signal;
                sigemptyset(&pipe_signal);
                sigaddset(&pipe_signal, SIGPIPE);
                pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
                std::FILE* out = std::fopen((dir / "pipe").c_str(), "w");
                std::fwrite(large.data(), 1, large.size(), out);
                std::fclose(out);
            });
        }
        auto read = read_limited(dir / c.name, c.limit);
        if (writer.joinable()) writer.join();
        ASSERT_EQ(read.ok(), !c.too_large) << c.name << " " << c.limit;
        if (read) {
            EXPECT_EQ(*read, large) << c.name;
        }
    }
    auto whole = read_file(dir / "large");
    ASSERT_TRUE(whole.ok());
    EXPECT_EQ(*whole, large);
}

TEST(OpenRegularForReading, OpensOnlyARegularFileAndNeverWaitsOnAPipe) {
    testing::TempDir dir;
    testing::write_file(dir / "file", "bytes");
    std::filesystem::create_directories(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    auto file = open_regular_for_reading(dir / "file");
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(file->size().value(), 5u);
    for (const char* name : {"folder", "pipe"}) {
        auto refused = open_regular_for_reading(dir / name);
        ASSERT_FALSE(refused.ok()) << name;
        EXPECT_EQ(refused.error(), not_a_regular_file()) << name;
    }
    auto missing = open_regular_for_reading(dir / "missing");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), std::errc::no_such_file_or_directory);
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
    std::filesystem::create_directories(dir / "backups" / "20261212T185940Z-2");  // empty: a rename would replace it
    auto filled = create_temporary_folder(dir / "backups");
    ASSERT_TRUE(filled.ok());
    testing::write_file(*filled / "new.txt", "whole");
    auto made = publish_stamped_folder(*filled, dir / "backups", "20261212T185940Z", 100);
    ASSERT_TRUE(made.ok());
    EXPECT_EQ(*made, dir / "backups" / "20261212T185940Z-3");
    EXPECT_EQ(testing::read_file_text(*made / "new.txt"), "whole");
    EXPECT_EQ(std::filesystem::status(*made).permissions() & std::filesystem::perms::all, std::filesystem::perms(0755));
    EXPECT_FALSE(std::filesystem::exists(*filled));
    EXPECT_TRUE(std::filesystem::is_empty(dir / "backups" / "20261212T185940Z-2"));
    EXPECT_EQ(testing::read_file_text(dir / "backups" / "20261212T185940Z" / "kept.txt"), "earlier");

    auto another = create_temporary_folder(dir / "backups");
    ASSERT_TRUE(another.ok());
    auto exhausted = publish_stamped_folder(*another, dir / "backups", "20261212T185940Z", 3);
    ASSERT_FALSE(exhausted.ok());
    EXPECT_EQ(exhausted.error(), std::errc::file_exists);
    EXPECT_TRUE(std::filesystem::exists(*another));
}

// Each step of the change failing in turn: the targets keep what they held (one of them new),
// and nothing of ours is left beside them.
TEST(ReplaceTogether, AFailureAtAnyStepLeavesEveryTargetAsItWas) {
    struct Case {
        FsStep step;
        std::string scope;  // relative to the folder
        ReplaceTogetherStep failed;
        std::size_t index;
    };
    const Case cases[] = {
        {FsStep::kWrite, "b", ReplaceTogetherStep::kPrepare, 1},
        {FsStep::kOpen, "a", ReplaceTogetherStep::kPrepare, 0},
        // Keeping by a link fails, and so does the copy taken instead.
        {FsStep::kLink, "b", ReplaceTogetherStep::kKeep, 1},
        {FsStep::kRename, "b/new.txt", ReplaceTogetherStep::kCommit, 2},
        {FsStep::kRename, "b/two.txt", ReplaceTogetherStep::kCommit, 1},
    };
    for (const auto& c : cases) {
        testing::TempDir dir;
        testing::write_file(dir / "a/one.txt", "one");
        testing::write_file(dir / "b/two.txt", "two");
        std::vector<FileChange> changes{
            {dir / "a/one.txt", "ONE"}, {dir / "b/two.txt", "TWO"}, {dir / "b/new.txt", "NEW"}};
        std::optional<ScopedFsFault> keep_copy;
        if (c.step == FsStep::kLink) keep_copy.emplace(FsStep::kCopy, dir / c.scope, std::errc::no_space_on_device);
        ScopedFsFault fault(c.step, dir / c.scope, std::errc::no_space_on_device);
        auto replaced = replace_files_together(changes, dir / "journal");
        ASSERT_FALSE(replaced.ok()) << c.scope;
        EXPECT_EQ(replaced.error().step, c.failed) << c.scope;
        EXPECT_EQ(replaced.error().index, c.index) << c.scope;
        EXPECT_TRUE(replaced.error().restored) << c.scope;
        EXPECT_EQ(testing::read_file_text(dir / "a/one.txt"), "one") << c.scope;
        EXPECT_EQ(testing::read_file_text(dir / "b/two.txt"), "two") << c.scope;
        EXPECT_FALSE(std::filesystem::exists(dir / "b/new.txt")) << c.scope;
        EXPECT_TRUE(only_target_in(dir / "a")) << c.scope;
        EXPECT_FALSE(std::filesystem::exists(dir / "journal")) << c.scope;
    }

    testing::TempDir dir;
    testing::write_file(dir / "a/one.txt", "one");
    ASSERT_TRUE(replace_files_together({{dir / "a/one.txt", "ONE"}, {dir / "a/new.txt", "NEW"}}, dir / "journal").ok());
    EXPECT_EQ(testing::read_file_text(dir / "a/one.txt"), "ONE");
    EXPECT_EQ(testing::read_file_text(dir / "a/new.txt"), "NEW");
    EXPECT_FALSE(testing::holds_temporaries(dir / "a"));
    EXPECT_FALSE(std::filesystem::exists(dir / "journal"));
    EXPECT_EQ(put_back_interrupted_replace(dir / "journal"), ReplaceSettled::kNothing);
}

// Without room for the journal nothing changes.
TEST(ReplaceTogether, NoRoomForTheJournalChangesNothing) {
    testing::TempDir dir;
    testing::write_file(dir / "a/one.txt", "one");
    std::filesystem::create_directories(dir / "data");
    ScopedFsFault full(FsStep::kWrite, dir / "data", std::errc::no_space_on_device);
    auto replaced = replace_files_together({{dir / "a/one.txt", "ONE"}, {dir / "a/new.txt", "NEW"}}, dir / "data/j");
    ASSERT_FALSE(replaced.ok());
    EXPECT_EQ(replaced.error().step, ReplaceTogetherStep::kJournal);
    EXPECT_EQ(testing::read_file_text(dir / "a/one.txt"), "one");
    EXPECT_FALSE(std::filesystem::exists(dir / "a/new.txt"));
    EXPECT_TRUE(only_target_in(dir / "a"));
    EXPECT_TRUE(std::filesystem::is_empty(dir / "data"));
}

TEST(ReplaceTogether, WhatCannotBePutBackIsSaid) {
    testing::TempDir dir;
    testing::write_file(dir / "a/one.txt", "one");
    testing::write_file(dir / "a/two.txt", "two");
    // The new file cannot be removed again, and the second rename fails.
    std::optional<ScopedFsFault> no_removal(std::in_place, FsStep::kRemove, dir / "a/new.txt", std::errc::io_error);
    std::optional<ScopedFsFault> no_rename(std::in_place, FsStep::kRename, dir / "a/one.txt", std::errc::io_error);
    auto replaced = replace_files_together(
        {{dir / "a/new.txt", "NEW"}, {dir / "a/one.txt", "ONE"}, {dir / "a/two.txt", "TWO"}}, dir / "journal");
    ASSERT_FALSE(replaced.ok());
    EXPECT_EQ(replaced.error().step, ReplaceTogetherStep::kCommit);
    EXPECT_EQ(replaced.error().index, 1u);
    EXPECT_FALSE(replaced.error().restored);
    EXPECT_EQ(testing::read_file_text(dir / "a/one.txt"), "one");
    EXPECT_EQ(testing::read_file_text(dir / "a/two.txt"), "two");

    // The journal stayed, and once the file can go it is put back whole.
    EXPECT_EQ(put_back_interrupted_replace(dir / "journal"), ReplaceSettled::kStuck);
    EXPECT_TRUE(std::filesystem::exists(dir / "journal"));
    no_removal.reset();
    no_rename.reset();
    EXPECT_EQ(put_back_interrupted_replace(dir / "journal"), ReplaceSettled::kPutBack);
    EXPECT_FALSE(std::filesystem::exists(dir / "a/new.txt"));
    EXPECT_EQ(testing::read_file_text(dir / "a/one.txt"), "one");
    EXPECT_EQ(testing::read_file_text(dir / "a/two.txt"), "two");
    EXPECT_FALSE(testing::holds_temporaries(dir / "a"));
    EXPECT_FALSE(std::filesystem::exists(dir / "journal"));
}

// The journal cannot say the change was carried out (no room to rewrite it, and it cannot be
// removed either), so it still names the change for the next start to put back: the change is
// put back now and answered as a failure, and the folder it made goes with it.
TEST(ReplaceTogether, AChangeTheJournalCannotSayWasCarriedOutIsPutBack) {
    namespace fs = std::filesystem;
    testing::TempDir dir;
    testing::write_file(dir / "a/one.txt", "one");
    testing::write_file(dir / "backups/.tallowbox-tmp-Made01/one.txt", "one");
    const MadeFolder made{dir / "backups/.tallowbox-tmp-Made01",
                          *known_identity(dir / "backups/.tallowbox-tmp-Made01")};
    const auto journal = dir / "backups/journal";
    {
        // The journal's first two writes go through: where the temporary files go, then the changes.
        ScopedFsFault full(FsStep::kRename, journal, std::errc::no_space_on_device, 2);
        ScopedFsFault stays(FsStep::kRemove, journal, std::errc::io_error);
        auto replaced = replace_files_together({{dir / "a/one.txt", "ONE"}, {dir / "a/new.txt", "NEW"}}, journal,
                                               {made});
        ASSERT_FALSE(replaced.ok());
        EXPECT_EQ(replaced.error().step, ReplaceTogetherStep::kJournal);
        EXPECT_EQ(replaced.error().error, std::errc::no_space_on_device);
        EXPECT_TRUE(replaced.error().restored);
    }
    EXPECT_EQ(testing::read_file_text(dir / "a/one.txt"), "one");
    EXPECT_FALSE(fs::exists(dir / "a/new.txt"));
    EXPECT_TRUE(only_target_in(dir / "a"));
    EXPECT_FALSE(fs::exists(made.path));
    // What the next start finds changes nothing more.
    (void)put_back_interrupted_replace(journal);
    EXPECT_EQ(testing::read_file_text(dir / "a/one.txt"), "one");
    EXPECT_FALSE(fs::exists(dir / "a/new.txt"));
    EXPECT_FALSE(fs::exists(journal));
}

// A folder made for a change (its backup), named in the journal under its final name before it took
// it: when the change is undone, by a failure or by the start after a kill, it goes from there;
// whatever else holds a name beside it (the name it was made under, a stamp of the same second) stays.
// A change carried out keeps it.
TEST(ReplaceTogether, AFolderTheChangeMadeGoesOnlyWithAChangeUndone) {
    namespace fs = std::filesystem;
    enum class End { kKilled, kFailed, kCarriedOut };
    for (const auto end : {End::kKilled, End::kFailed, End::kCarriedOut}) {
        testing::TempDir dir;
        testing::write_file(dir / "a/one.txt", "one");
        const auto private_name = dir / "backups/.tallowbox-tmp-Made01";
        testing::write_file(private_name / "one.txt", "one");
        const auto published = dir / "backups/20261212T185940Z";
        // Named under its final name before it takes it, as a Play's backup is.
        const MadeFolder made{published, *known_identity(private_name)};
        ASSERT_TRUE(record_made_folders({made}, dir / "journal"));
        fs::rename(private_name, published);
        // Another folder now holds the name it was made under, and the stamp has a neighbour.
        testing::write_file(private_name / "theirs.txt", "theirs");
        testing::write_file(dir / "backups/20261212T185940Z-2/one.txt", "earlier");
        const std::vector<FileChange> changes{{dir / "a/one.txt", "ONE"}};
        if (end == End::kKilled) {
            EXPECT_EQ(put_back_interrupted_replace(dir / "journal"), ReplaceSettled::kPutBack);
        } else {
            std::optional<ScopedFsFault> fault;
            if (end == End::kFailed) fault.emplace(FsStep::kRename, dir / "a/one.txt", std::errc::io_error);
            EXPECT_EQ(replace_files_together(changes, dir / "journal", {made}).ok(), end == End::kCarriedOut);
            EXPECT_EQ(put_back_interrupted_replace(dir / "journal"), ReplaceSettled::kNothing);
        }
        const auto kept = end == End::kCarriedOut;
        EXPECT_EQ(fs::exists(published), kept);
        EXPECT_EQ(testing::read_file_text(dir / "a/one.txt"), kept ? "ONE" : "one");
        EXPECT_EQ(testing::read_file_text(private_name / "theirs.txt"), "theirs");
        EXPECT_EQ(testing::read_file_text(dir / "backups/20261212T185940Z-2/one.txt"), "earlier");
        EXPECT_FALSE(fs::exists(dir / "journal"));
    }
}

// A change killed at each of its file steps in turn, after which the player saves two of the
// targets again (a new file renamed over each, as editors save): putting back leaves the player's
// files alone, whether or not the change's new file had reached them, and gives the target the
// player did not touch its old file again, or leaves it changed once the change was carried out.
TEST(ReplaceTogether, APutBackAfterAKillLeavesATargetRewrittenSinceAlone) {
    namespace fs = std::filesystem;
    auto save_as_the_player = [](const fs::path& target) {
        testing::write_file(fs::path(target.native() + ".saving"), "player's");
        fs::rename(target.native() + ".saving", target);
    };
    int killed_between_renames = 0;
    for (int at = 1;; ++at) {
        testing::TempDir dir;
        testing::write_file(dir / "a/one.txt", "one");
        testing::write_file(dir / "b/two.txt", "two");
        fs::create_directories(dir / "data");
        const std::vector<FileChange> changes{
            {dir / "a/one.txt", "ONE"}, {dir / "b/two.txt", "TWO"}, {dir / "b/new.txt", "NEW"}};
        const bool killed = testing::killed_before_file_step(
            dir.path(), at, [&] { (void)replace_files_together(changes, dir / "data/journal"); });
        if (!killed) break;
        const std::string what = "killed before file step " + std::to_string(at);
        if (testing::read_file_text(dir / "a/one.txt") == "ONE" &&
            testing::read_file_text(dir / "b/two.txt") == "two") {
            ++killed_between_renames;
        }
        save_as_the_player(dir / "a/one.txt");
        save_as_the_player(dir / "b/new.txt");
        (void)put_back_interrupted_replace(dir / "data/journal", {}, fs::file_time_type::clock::now());
        EXPECT_EQ(testing::read_file_text(dir / "a/one.txt"), "player's") << what;
        EXPECT_EQ(testing::read_file_text(dir / "b/new.txt"), "player's") << what;
        const auto two = testing::read_file_text(dir / "b/two.txt");
        EXPECT_TRUE(two == "two" || two == "TWO") << what << ": " << two;
        EXPECT_EQ(names_in(dir / "a"), std::vector<std::string>{"one.txt"}) << what;
        EXPECT_EQ(names_in(dir / "b"), (std::vector<std::string>{"new.txt", "two.txt"})) << what;
        EXPECT_FALSE(fs::exists(dir / "data/journal")) << what;
    }
    EXPECT_GT(killed_between_renames, 0);
}

// A journal an earlier version left at a kill, which named its folders by path and its files by
// device and inode alone (and before that the files by name only, before that no made folders, or no
// folders either): the targets get their old files back, and the temporary files the change made
// beside them go too, whoever else's stay.
TEST(ReplaceTogether, AnInterruptedChangeIsPutBackAndItsTemporaryFilesGo) {
    struct Case {
        std::string what;
        std::string header;
        bool folders;     // whether the journal names the folders
        bool identities;  // whether it names the files by device and inode
    };
    const Case cases[] = {
        {"the journal before it named its folders by identity",
         "put back by identity, remove what was made, then sweep\n", true, true},
        {"the journal before it named files by identity", "put back, remove what was made, then sweep\n", true, false},
        {"the journal before it named made folders", "put back, then sweep\n", true, false},
        {"an earlier version's journal", "put back\n", false, false}};
    const std::string end(1, '\0');
    for (const auto& c : cases) {
        testing::TempDir dir;
        const auto folder = dir / "a";
        testing::write_file(folder / "one.txt", "NEW");
        testing::write_file(folder / ".tallowbox-tmp-Kept01", "one");
        testing::write_file(folder / ".tallowbox-tmp-New001", "NEW");
        testing::write_file(folder / "new.txt", "NEW");
        testing::write_file(folder / ".tmpAb12Z9", "another program's");
        auto number = [&](const std::string& name) {
            return folder_id_text(known_identity(folder / name)->node) + end;
        };
        std::string journal = c.header;
        if (c.folders) journal += folder.native() + end + end;
        if (c.header.starts_with("put back by identity") || c.header.starts_with("put back, remove")) journal += end;
        for (const auto& [target, kept] : {std::pair{"one.txt", ".tallowbox-tmp-Kept01"}, std::pair{"new.txt", ""}}) {
            journal += (folder / target).native() + end;
            if (c.identities) journal += ".tallowbox-tmp-Fresh1" + end + number(target);
            journal += kept + end;
            if (c.identities) journal += *kept ? number(kept) : end;
        }
        testing::write_file(dir / "journal", journal);
        EXPECT_EQ(put_back_interrupted_replace(dir / "journal", {}, std::filesystem::file_time_type::clock::now()),
                  ReplaceSettled::kPutBack)
            << c.what;
        EXPECT_EQ(testing::read_file_text(folder / "one.txt"), "one") << c.what;
        EXPECT_FALSE(std::filesystem::exists(folder / "new.txt")) << c.what;
        EXPECT_FALSE(std::filesystem::exists(folder / ".tallowbox-tmp-New001")) << c.what;
        EXPECT_TRUE(std::filesystem::exists(folder / ".tmpAb12Z9")) << c.what;
        EXPECT_FALSE(std::filesystem::exists(dir / "journal")) << c.what;
    }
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
        int passes = 0;  // of the fault: a listing passed once opens its folder, then fails to read it
    };
    const Case cases[] = {
        {FsStep::kCreateDir, TreeCopyStep::kCreateFolder},
        {FsStep::kList, TreeCopyStep::kList},
        {FsStep::kList, TreeCopyStep::kList, 1},
        {FsStep::kCopy, TreeCopyStep::kCopyFile},
        {std::nullopt, TreeCopyStep::kRevisit},
    };
    for (const auto& c : cases) {
        testing::TempDir dir;
        testing::write_file(dir / "source" / "a.txt", "a");
        testing::write_file(dir / "shared" / "b.txt", "b");
        std::optional<ScopedFsFault> fault;
        if (c.fault) {
            fault.emplace(*c.fault, dir.path(), std::errc::permission_denied, c.passes);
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

// A file whose copy fails and a pipe the walk refuses, in one folder of many files: whichever the
// walk meets first is the failure answered, though the copy fails on another thread while the walk
// goes on, and everything the copy made is taken back. The names vary, so the walk meets each first.
TEST(CopyTree, TheFirstFailureInWalkOrderIsAnswered) {
    namespace fs = std::filesystem;
    int copy_first = 0;
    int pipe_first = 0;
    for (int variant = 0; variant < 8; ++variant) {
        testing::TempDir dir;
        const auto source = dir / "source";
        for (int i = 0; i < 32; ++i) testing::write_file(source / ("f" + std::to_string(i)), "x");
        const auto failing = source / ("failing" + std::to_string(variant));
        testing::write_file(failing, "x");
        ASSERT_EQ(::mkfifo((source / "pipe").c_str(), 0600), 0);
        // The walk meets a folder's entries in the order the system lists them.
        auto listed = list_folder_entries(source);
        ASSERT_TRUE(listed.ok());
        const bool copy_fails_first =
            std::find_if(listed->begin(), listed->end(), [&](const fs::directory_entry& entry) {
                return entry.path() == failing || entry.path() == source / "pipe";
            })->path() == failing;
        ++(copy_fails_first ? copy_first : pipe_first);
        ScopedFsFault fault(FsStep::kCopy, dir / "target" / failing.filename(), std::errc::io_error);
        auto copied = copy_tree(source, dir / "target");
        ASSERT_FALSE(copied.ok()) << variant;
        EXPECT_EQ(copied.error().step, copy_fails_first ? TreeCopyStep::kCopyFile : TreeCopyStep::kNotRegularFile)
            << variant;
        EXPECT_EQ(copied.error().entry, copy_fails_first ? failing : source / "pipe") << variant;
        EXPECT_FALSE(fs::exists(dir / "target")) << variant;
    }
    EXPECT_GT(copy_first, 0);
    EXPECT_GT(pipe_first, 0);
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

// Kept as links, links are never followed: none leads the walk anywhere, so one that leads nowhere,
// out of the tree, back up it or twice to one folder is copied as it is.
TEST(CopyTree, KeptLinksAreCopiedAsTheirTargetTextAndNeverFollowed) {
    namespace fs = std::filesystem;
    testing::TempDir dir;
    const auto source = dir / "source";
    testing::write_file(source / "a.txt", "a");
    testing::write_file(dir / "shared" / "b.txt", "b");
    const std::pair<std::string, fs::path> links[] = {
        {"broken", source / "gone"}, {"outside", dir / "shared" / "b.txt"}, {"sub/up", ".."}, {"one", dir / "shared"},
        {"two", dir / "shared"},
    };
    fs::create_directories(source / "sub");
    for (const auto& [link, leads_to] : links) fs::create_symlink(leads_to, source / link);
    auto previewed = preview_copy_tree(source, {}, {}, TreeCopyLinks::kKeep);
    ASSERT_TRUE(previewed.ok());
    EXPECT_EQ(previewed->size(), 7u);
    ASSERT_TRUE(copy_tree(source, dir / "target", {}, {}, TreeCopyLinks::kKeep).ok());
    EXPECT_EQ(testing::read_file_text(dir / "target" / "a.txt"), "a");
    for (const auto& [link, leads_to] : links) {
        ASSERT_TRUE(fs::is_symlink(dir / "target" / link)) << link;
        EXPECT_EQ(fs::read_symlink(dir / "target" / link), leads_to) << link;
    }

    // Confined, a kept link out of the tree still fails the copy; a link that cannot be made takes
    // back what the copy made.
    auto confined = copy_tree(source, dir / "confined", {}, source, TreeCopyLinks::kKeep);
    ASSERT_FALSE(confined.ok());
    EXPECT_EQ(confined.error().step, TreeCopyStep::kLinkOutside);
    EXPECT_FALSE(fs::exists(dir / "confined"));
    ScopedFsFault fault(FsStep::kLink, dir / "failed", std::errc::io_error);
    auto failed = copy_tree(source, dir / "failed", {}, {}, TreeCopyLinks::kKeep);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().step, TreeCopyStep::kCopyFile);
    EXPECT_EQ(failed.error().error, std::errc::io_error);
    EXPECT_FALSE(fs::exists(dir / "failed"));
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
        {"a file where none was",
         [](const fs::path& source, const fs::path& target) {
             return copy_file_replacing(source / "big.bin", target / "new.bin").ok();
         }},
        {"a staged file where none was",
         [](const fs::path& source, const fs::path& target) {
             return copy_file_into_staged_folder(source / "big.bin", target / "new.bin").ok();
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
        EXPECT_TRUE(only_target_in(dir / "target")) << c.what;
    }
}

// A copy where nothing stood takes the source's content and permission bits, whatever the umask.
TEST(CopyFileReplacing, ANewCopyKeepsTheSourcesPermissions) {
    namespace fs = std::filesystem;
    testing::TempDir dir;
    testing::write_file(dir / "tool.sh", "#!/bin/sh\n");
    fs::permissions(dir / "tool.sh", fs::perms(0750));
    testing::write_file(dir / "empty", "");
    ASSERT_TRUE(copy_file_replacing(dir / "tool.sh", dir / "copy.sh").ok());
    ASSERT_TRUE(copy_file_replacing(dir / "empty", dir / "empty-copy").ok());
    EXPECT_EQ(testing::read_file_text(dir / "copy.sh"), "#!/bin/sh\n");
    EXPECT_EQ(fs::status(dir / "copy.sh").permissions() & fs::perms::all, fs::perms(0750));
    EXPECT_EQ(testing::read_file_text(dir / "empty-copy"), "");
    EXPECT_EQ(copy_file_replacing(dir / "missing", dir / "nothing").error(), std::errc::no_such_file_or_directory);
    EXPECT_FALSE(fs::exists(dir / "nothing"));
}

// A folder is replaced only once its new content is whole; a fill or a swap that fails leaves
// the old folder in place and nothing of the attempt beside it.
TEST(ReplaceFolderWhole, TheOldFolderStaysUntilTheNewOneTakesItsPlace) {
    namespace fs = std::filesystem;
    static constexpr ErrorText kReplaceFailed{"TEST_WRITE", "The folder could not be replaced."};
    struct Case {
        std::string what;
        bool fill_fails;
        std::optional<std::errc> swap_error;
        std::string answer;
        std::string content;
    };
    const Case cases[] = {
        {"a whole fill", false, std::nullopt, "ok", "new"},
        {"a failed fill", true, std::nullopt, "FILL_FAILED", "old"},
        {"a refused swap", false, std::errc::io_error, "TEST_WRITE", "old"},
        // Then the old folder steps aside and the new one is refused: the old one comes back.
        {"a refused swap where folders cannot be exchanged", false, std::errc::invalid_argument, "TEST_WRITE", "old"},
    };
    for (const auto& c : cases) {
        testing::TempDir dir;
        const auto target = dir / "profile/plugins";
        testing::write_file(target / "Mod.dll", "old");
        std::optional<ScopedFsFault> fault;
        auto replaced = replace_folder_whole(
            target,
            [&](const fs::path& filled) -> Result<void> {
                testing::write_file(filled / "Mod.dll", "new");
                if (c.fill_fails) return command_error("FILL_FAILED", "The copy failed.");
                if (c.swap_error) fault.emplace(FsStep::kRename, filled, *c.swap_error);
                return {};
            },
            kReplaceFailed);
        EXPECT_EQ(replaced ? std::string("ok") : replaced.error().code, c.answer) << c.what;
        EXPECT_EQ(testing::read_file_text(target / "Mod.dll"), c.content) << c.what;
        std::vector<std::string> left;
        for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
            left.push_back(fs::relative(entry.path(), dir.path()).string());
        }
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"profile", "profile/plugins", "profile/plugins/Mod.dll"})) << c.what;
    }
}

// Told to, a replace hands the old folder, in its private folder, to the background removal: the
// new one is in place at once, and the old one is gone once the removals are done.
TEST(ReplaceFolderWhole, TheOldFolderCanGoAfterTheCall) {
    namespace fs = std::filesystem;
    static constexpr ErrorText kReplaceFailed{"TEST_WRITE", "The folder could not be replaced."};
    testing::TempDir dir;
    const auto target = dir / "profile/plugins";
    for (int i = 0; i < 200; ++i) testing::write_file(target / ("Mod" + std::to_string(i) + ".dll"), "old");
    for (int round = 0; round < 3; ++round) {
        auto replaced = replace_folder_whole(
            target,
            [&](const fs::path& filled) -> Result<void> {
                testing::write_file(filled / "Mod.dll", std::to_string(round));
                return {};
            },
            kReplaceFailed, OldFolder::kRemoveLater);
        ASSERT_TRUE(replaced.ok());
        EXPECT_EQ(testing::read_file_text(target / "Mod.dll"), std::to_string(round));
    }
    wait_for_later_removals();
    std::vector<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
        left.push_back(fs::relative(entry.path(), dir.path()).string());
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"profile", "profile/plugins", "profile/plugins/Mod.dll"}));
}

// Killed at any moment, a replace leaves the old folder or the new one in the target's place.
TEST(ReplaceFolderWhole, AKillAtAnyMomentLeavesTheOldFolderOrTheNewOne) {
    namespace fs = std::filesystem;
    static constexpr ErrorText kReplaceFailed{"TEST_WRITE", "The folder could not be replaced."};
    testing::TempDir dir;
    const auto target = dir / "profile/BepInEx/plugins";
    testing::write_file(target / "Mod.dll", "0");
    testing::kill_while_repeating(
        150,
        [&](int, int i) {
            return replace_folder_whole(
                       target,
                       [&](const fs::path& filled) -> Result<void> {
                           testing::write_file(filled / "Mod.dll", std::to_string(i + 1));
                           return {};
                       },
                       kReplaceFailed)
                .ok();
        },
        [&](int round) { EXPECT_TRUE(fs::is_regular_file(target / "Mod.dll")) << "round " << round; });
}

}  // namespace
}  // namespace tallowbox
