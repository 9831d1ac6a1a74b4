#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/files/fs_error.h"
#include "kenshi/play/play_switch_world.h"
#include "support/change_walks.h"
#include "support/loop_drive.h"
#include "support/temp_dir.h"

namespace tallowbox::kenshi {
namespace {

namespace fs = std::filesystem;
using testing::Contents;

// A disk that stops writing a folder: from the `at`th write or wait for the disk under `folder` on
// (counted from 0), every one there fails with EIO. One at a time.
class DiskFailingFrom {
public:
    DiskFailingFrom(fs::path folder, int at) : folder_(std::move(folder)), left_(at) {
        active_ = this;
        watch_fs_steps(&DiskFailingFrom::watch);
    }
    ~DiskFailingFrom() {
        watch_fs_steps(nullptr);
        active_ = nullptr;
    }
    DiskFailingFrom(const DiskFailingFrom&) = delete;
    DiskFailingFrom& operator=(const DiskFailingFrom&) = delete;

    // Whether the disk failed: the run came to that step.
    bool failed() const { return failing_.has_value(); }

private:
    // Runs before each file step, ahead of the faults armed: the step it arms them at fails too.
    static void watch(FsStep step, const fs::path& path) {
        auto& disk = *active_;
        if (step != FsStep::kWrite && step != FsStep::kSync && step != FsStep::kSyncFolder) return;
        if (!path.native().starts_with(disk.folder_.native())) return;
        const std::lock_guard lock(disk.mutex_);
        if (disk.failing_ || disk.left_-- > 0) return;
        disk.failing_.emplace(disk.folder_);
    }

    // The faults of a disk that no longer writes there.
    struct Failing {
        explicit Failing(const fs::path& folder)
            : writes(FsStep::kWrite, folder, std::errc::io_error),
              syncs(FsStep::kSync, folder, std::errc::io_error),
              folder_syncs(FsStep::kSyncFolder, folder, std::errc::io_error) {}
        ScopedFsFault writes;
        ScopedFsFault syncs;
        ScopedFsFault folder_syncs;
    };

    static inline DiskFailingFrom* active_ = nullptr;
    fs::path folder_;
    std::mutex mutex_;
    int left_;
    std::optional<Failing> failing_;
};

// Everything written to the drive that holds `folder` is on its disk.
void sync_drive_of(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << folder;
    const int synced = ::syncfs(fd);
    ::close(fd);
    ASSERT_EQ(synced, 0) << folder;
}

// Play's switch with the disk failing to write the journal's folder (the data folder's backups) from
// each of its writes and waits for the disk on in turn, then a power cut right after the answer: the
// drive as its disk holds it, and a start there. What the player finds then is what the answer said:
// after an ok answer the game on the new profile, with its record and backup; after one that says the
// switch may not be on the disk, the game wholly on one profile or the other, its record and backups
// with it; after any other failure the game, the record and the backups as they were. The world is
// reached through a link, so that the copy of the drive stands where the Play's journal names its
// folders; the drive itself moves the world aside meanwhile, so that nothing the copy names leads
// there.
TEST(PlaySwitchCutOff, AfterAPowerCutTheGameIsWhatTheAnswerSaid) {
    testing::TempDir dir;
    const testing::LoopDrive drive(dir / "drive", 16);
    if (!drive.unavailable().empty()) GTEST_SKIP() << drive.unavailable();
    const auto on_drive = drive.root() / "world";
    const auto world = dir / "world";
    fs::create_directories(on_drive);
    fs::create_directory_symlink(on_drive, world);
    const auto backups = testing_play::switch_storage(world)->kenshi.backups_dir;
    testing::FakeClock clock;
    const platform::ScopedPlatform scoped{{.clock = &clock}};
    testing_play::make_switch_world(world, clock);
    const testing::KeptFolder start(on_drive);
    const auto before = testing::contents_at(world);
    ASSERT_EQ(testing_play::play_switch(world), "ok");
    const auto after = testing::contents_at(world);
    ASSERT_NE(before, after);

    int stood = 0;
    for (int at = 0;; ++at) {
        start.put_back();
        sync_drive_of(on_drive);
        std::string answer;
        bool failed = false;
        {
            const DiskFailingFrom disk(backups, at);
            answer = testing_play::play_switch(world);
            failed = disk.failed();
        }
        const auto what = "the disk failing from its write or wait " + std::to_string(at) + ": " + answer;
        if (!failed) {
            ASSERT_EQ(answer, "ok") << what;
            break;
        }
        const testing::TempDir cut;
        const auto copy = drive.copy_as_on_disk(cut.path());
        ASSERT_TRUE(copy->unavailable().empty()) << copy->unavailable();
        fs::rename(on_drive, drive.root() / "played");
        fs::remove(world);
        fs::create_directory_symlink(copy->root() / "world", world);
        testing_play::start_after_play(world);
        const auto found = testing::contents_at(world);
        if (answer == "ok") {
            EXPECT_EQ(found, after) << what;
        } else if (testing::says_it_stands(answer)) {
            ++stood;
            EXPECT_TRUE(found == before || found == after) << what;
        } else {
            EXPECT_EQ(found, before) << what;
        }
        fs::remove(world);
        fs::create_directory_symlink(on_drive, world);
        fs::remove_all(drive.root() / "played");
        if (::testing::Test::HasFailure()) return;
    }
    // The walk came past the journal's commit.
    EXPECT_GT(stood, 0);
}

}  // namespace
}  // namespace tallowbox::kenshi
