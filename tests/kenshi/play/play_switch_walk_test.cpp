#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "core/files/file_steps.h"
#include "core/files/fs_error.h"
#include "core/files/replace_journal.h"
#include "kenshi/play/play_switch_world.h"
#include "support/change_walks.h"
#include "support/file_step_kills.h"
#include "support/loop_drive.h"
#include "support/temp_dir.h"

namespace tallowbox::kenshi {
namespace {

namespace fs = std::filesystem;
using testing::Contents;
using testing::WalkDrive;

// What the switch's journal names, as counts: the folders it sweeps, the backup it made, the files it
// switches (the identities that name them differ in every run).
std::string journal_form(const fs::path& journal) {
    const auto read = read_replace_journal(journal);
    if (!read) return "none";
    return std::to_string(read->folders.size()) + " folders, " + std::to_string(read->made.size()) + " made, " +
           std::to_string(read->changes.size()) + " changes";
}

// Play's switch in a world of its own on the walk's drive.
class SwitchWalkWorld {
public:
    explicit SwitchWalkWorld(WalkDrive drive) : drive_(drive), loop_(testing::mount_walk_drive(drive, dir_ / "drive")) {
        if (unavailable().empty()) testing_play::make_switch_world(world(), clock_);
    }

    // Empty when the drive is there; else why not.
    std::string unavailable() const { return loop_ ? loop_->unavailable() : std::string(); }
    fs::path world() const { return loop_ ? loop_->root() / "world" : dir_ / "world"; }

    testing::WalkedChange walked() const {
        const auto journal = testing_play::switch_journal(world());
        const auto waiting = kenshi_waiting_play_switches_dir(journal.parent_path());
        return {
            .what = "Play on " + testing::drive_name(drive_),
            .scope = world(),
            .run = [this] { return testing_play::play_switch(world()); },
            .start_up = [this] { testing_play::start_after_play(world()); },
            .state = [this] { return testing::contents_at(world()); },
            .left_for_a_start =
                [](const std::string& answer) {
                    return answer.find("Kenshi's game folder could not be put back as it was;") != std::string::npos;
                },
            .record_written = [journal](FsStep step,
                                        const fs::path& path) { return step == FsStep::kRename && path == journal; },
            .record_left = [journal, waiting] { return stands_at(journal) || !testing::names_in(waiting).empty(); },
            .record_name = journal.lexically_relative(world()).string(),
            .record_form = [journal] { return journal_form(journal); },
            .private_names_may_wait = true,
        };
    }

private:
    WalkDrive drive_;
    testing::TempDir dir_;
    testing::FakeClock clock_;
    platform::ScopedPlatform scoped_{{.clock = &clock_}};
    std::unique_ptr<testing::LoopDrive> loop_;
};

using SwitchWalk = std::function<void(const testing::WalkedChange& change, const testing::KeptFolder& start,
                                      const Contents& before, const Contents& after)>;

// The switch run once to its end, to tell what it leaves, then walked from the world as it was.
void walk_switch(WalkDrive drive, const SwitchWalk& walk) {
    const SwitchWalkWorld w(drive);
    if (!w.unavailable().empty()) GTEST_SKIP() << w.unavailable();
    const auto change = w.walked();
    const testing::KeptFolder start(change.scope);
    const auto before = change.state();
    ASSERT_EQ(change.run(), "ok") << change.what;
    const auto after = change.state();
    ASSERT_NE(before, after) << change.what;
    start.put_back();
    walk(change, start, before, after);
}

const std::errc kFullOrFailing[] = {std::errc::no_space_on_device, std::errc::io_error};
const std::errc kFailing[] = {std::errc::io_error};

// Every file step of Play's switch failing as a failing disk makes it fail (a full disk, EIO), from
// each of its steps of that kind on: an ok answer leaves the game on the new profile with its backup
// and record; one that says the switch may not be on the disk leaves it so too (it stands past its
// journal's commit); one that says the game folder could not be put back leaves it as it was once a
// start has run; any other leaves the game, the record and the backups as they were at once, with no
// backup of a Play that did not happen. What the switch set aside, and its journal, may wait under
// their own names where the disk would not remove them; after the start nothing of them is left.
TEST(PlaySwitchOnAFailingDisk, EachStepFailingEndsWhollyBeforeOrAfterAndTheAnswerSaysWhich) {
    const FsStep steps[] = {FsStep::kCreateDir, FsStep::kLink,   FsStep::kCopy,       FsStep::kOpen,
                            FsStep::kRead,      FsStep::kWrite,  FsStep::kSync,       FsStep::kRename,
                            FsStep::kList,      FsStep::kRemove, FsStep::kSyncFolder, FsStep::kSyncDrive};
    walk_switch(WalkDrive::kTestFolder, [&](const testing::WalkedChange& change, const testing::KeptFolder& start,
                                            const Contents& before, const Contents& after) {
        testing::walk_failing_disk(change, start, before, after, steps, kFullOrFailing);
    });
}

// The same on the drives that make no exchanges, for the steps whose form the drive changes: on exFAT
// the old files kept by copies, each new file renamed in after its old one stepped aside, each entry
// synced on its own; on NTFS the old files kept and the free names taken by links, and each file told
// by its bytes.
TEST(PlaySwitchOnAFailingDisk, OnExfatAndNtfsEachStepFailingEndsWhollyBeforeOrAfterAndTheAnswerSaysWhich) {
    const FsStep on_exfat[] = {FsStep::kLink,   FsStep::kCopy,   FsStep::kSync,
                               FsStep::kRename, FsStep::kRemove, FsStep::kSyncFolder};
    const FsStep on_ntfs[] = {FsStep::kLink, FsStep::kRead, FsStep::kRename, FsStep::kRemove, FsStep::kSyncFolder};
    for (const auto& drive_and_steps : {std::pair{WalkDrive::kExfat, std::span<const FsStep>(on_exfat)},
                                        std::pair{WalkDrive::kNtfs, std::span<const FsStep>(on_ntfs)}}) {
        // Named apart, not bound: clang 14 cannot capture a structured binding.
        const auto drive = drive_and_steps.first;
        const auto steps = drive_and_steps.second;
        walk_switch(drive, [&](const testing::WalkedChange& change, const testing::KeptFolder& start,
                               const Contents& before, const Contents& after) {
            testing::walk_failing_disk(change, start, before, after, steps, kFailing);
        });
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// Play's switch killed before each of its steps from its journal's first write on, then a start; and
// for each form of the journal a kill leaves (naming the backup alone, then the folders it sweeps, then
// the files it switches, then the folders alone once it is carried out), from the point of that form
// whose start has the most to do, that start killed before each of its own steps in turn, then another.
// Each ends with the game, the record and the backups wholly as before or wholly as after, and nothing
// of the switch's own beside them. (The single kills, inside steps too, are walked by the restart
// tests.)
TEST(PlaySwitchKilledTwice, APlayKilledThenItsStartKilledEndsWhollyBeforeOrAfter) {
    for (const auto drive : {WalkDrive::kTestFolder, WalkDrive::kExfat, WalkDrive::kNtfs}) {
        walk_switch(drive, [](const testing::WalkedChange& change, const testing::KeptFolder& start,
                              const Contents& before, const Contents& after) {
            EXPECT_GT(testing::walk_killed_twice(change, start, before, after), 1) << change.what;
        });
        if (::testing::Test::HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace tallowbox::kenshi
