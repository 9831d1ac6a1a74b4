#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/files/fs_error.h"
#include "core/files/tree_sync.h"
#include "support/fs_step_log.h"
#include "support/temp_dir.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;

// `count` files in a few nested folders below `folder`, `count` and the folders below it its entries.
void fill(const fs::path& folder, std::size_t count) {
    fs::create_directories(folder);
    for (std::size_t i = 0; i < count; ++i) {
        testing::write_file(folder / ("part" + std::to_string(i % 3)) / ("file" + std::to_string(i)), "bytes");
    }
}

std::vector<fs::path> in(const testing::TempDir& dir, const std::vector<const char*>& names) {
    std::vector<fs::path> paths;
    for (const char* name : names) paths.push_back(dir / name);
    return paths;
}

// A few files and folders are each waited for, the folders given and the ones holding them too,
// and the drive is not synced for them; past the count on one drive, all the trees there are
// waited for by one sync of the drive, and none of their entries on its own.
TEST(TreeSync, AFewEntriesAreEachWaitedForAndManyByOneSyncOfTheirDrive) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, std::size_t>> trees;  // each folder's name and its count of files
        bool drive_synced;
    };
    const std::size_t half = kEntriesWaitedForEachOnADrive / 2;
    const Case cases[] = {
        {"one tree of a few", {{"a", 5}}, false},
        {"two trees of a few", {{"a", 5}, {"b/c", 1}}, false},
        {"one tree past the count", {{"a", kEntriesWaitedForEachOnADrive}}, true},
        {"two trees together past the count", {{"a", half}, {"b", half}}, true},
    };
    for (const auto& c : cases) {
        testing::TempDir dir;
        std::vector<fs::path> folders;
        for (const auto& [name, count] : c.trees) {
            fill(dir / name, count);
            folders.push_back(dir / name);
        }
        testing::FsStepLog log;
        ASSERT_TRUE(sync_trees(folders)) << c.what;
        std::set<std::pair<FsStep, fs::path>> steps;
        std::size_t drive_syncs = 0;
        for (const auto& event : log.events()) {
            steps.emplace(event.step, event.path);
            if (event.step == FsStep::kSyncDrive) ++drive_syncs;
        }
        EXPECT_EQ(drive_syncs, c.drive_synced ? 1u : 0u) << c.what;
        for (const auto& folder : folders) {
            EXPECT_EQ(steps.contains({FsStep::kSyncFolder, folder.parent_path()}), !c.drive_synced) << c.what;
            EXPECT_EQ(steps.contains({FsStep::kSyncFolder, folder}), !c.drive_synced) << c.what;
            for (const auto& entry : fs::recursive_directory_iterator(folder)) {
                const auto step = entry.is_directory() ? FsStep::kSyncFolder : FsStep::kSync;
                EXPECT_EQ(steps.contains({step, entry.path()}), !c.drive_synced) << c.what << ": " << entry.path();
            }
        }
    }
}

// The first failure in the folders' order is answered, whichever wait it is: a file's, a folder's,
// the drive's, or the listing of what to wait for.
TEST(TreeSync, TheFirstFailureInTheFoldersOrderIsAnswered) {
    struct Fault {
        FsStep step;
        const char* scope;
        std::errc error;
    };
    struct Case {
        const char* what;
        std::size_t files;  // in each of the folders "a" and "b"
        std::vector<const char*> folders;
        std::vector<Fault> faults;
        std::errc answer;
    };
    const std::size_t many = kEntriesWaitedForEachOnADrive;
    const Case cases[] = {
        {"a file", 3, {"a", "b"}, {{FsStep::kSync, "a/part1", std::errc::io_error}}, std::errc::io_error},
        {"a file of the second folder after one of the first",
         3,
         {"b", "a"},
         {{FsStep::kSync, "a/part1", std::errc::io_error}, {FsStep::kSync, "b/part0", std::errc::no_space_on_device}},
         std::errc::no_space_on_device},
        {"a folder", 3, {"a"}, {{FsStep::kSyncFolder, "a/part2", std::errc::io_error}}, std::errc::io_error},
        {"the drive",
         many,
         {"a", "b"},
         {{FsStep::kSyncDrive, "a", std::errc::no_space_on_device}},
         std::errc::no_space_on_device},
        {"a listing", 3, {"a", "b"}, {{FsStep::kList, "b/part0", std::errc::io_error}}, std::errc::io_error},
    };
    for (const auto& c : cases) {
        testing::TempDir dir;
        fill(dir / "a", c.files);
        fill(dir / "b", c.files);
        std::vector<std::unique_ptr<ScopedFsFault>> faults;
        for (const auto& fault : c.faults) {
            faults.push_back(std::make_unique<ScopedFsFault>(fault.step, dir / fault.scope, fault.error));
        }
        auto synced = sync_trees(in(dir, c.folders));
        ASSERT_FALSE(synced) << c.what;
        EXPECT_EQ(synced.error(), std::make_error_code(c.answer)) << c.what;
    }
}

}  // namespace
}  // namespace tallowbox
