#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "app/app_storage.h"
#include "app/temporary_folders.h"
#include "core/files/fs_error.h"
#include "core/files/leftover_temporaries.h"
#include "core/files/recorded_change.h"
#include "core/files/replace_folder.h"
#include "kenshi/profiles/profile_mods_cfg.h"
#include "kenshi/profiles/profile_order_change.h"
#include "support/change_walks.h"
#include "support/file_step_kills.h"
#include "support/loop_drive.h"
#include "support/temp_dir.h"

namespace tallowbox::kenshi {
namespace {

namespace fs = std::filesystem;
using testing::Contents;
using testing::WalkDrive;

// Setting a profile's load order, over the file the player has (a comment line of theirs among the
// modules) or into a profile that has none yet. Adding modules is not walked apart: it reads the file
// as setting the order does (where there is none, the game's data/mods.cfg, a read that changes
// nothing) and writes its text through the same change, so its file steps in the profile are these.
struct OrderCase {
    bool has_file;
    WalkDrive drive;
    std::string what() const {
        return std::string(has_file ? "a load order set over the profile's file" : "a first load order set") + " on " +
               testing::drive_name(drive);
    }
};

class OrderWorld {
public:
    explicit OrderWorld(const OrderCase& c) : c_(c), drive_(testing::mount_walk_drive(c.drive, dir_ / "drive")) {
        if (!unavailable().empty()) return;
        const auto root = drive_ ? drive_->root() / "world" : dir_ / "world";
        storage_ = make_app_storage(root / "data");
        fs::create_directories(profile());
        if (c.has_file) testing::write_file(profile() / "mods.cfg", "a.mod\n# the player's note\nb.mod\n");
    }

    // Empty when the drive is there; else why not.
    std::string unavailable() const { return drive_ ? drive_->unavailable() : std::string(); }
    fs::path profiles() const { return storage_->kenshi.profiles_dir; }
    fs::path profile() const { return profiles() / "p1"; }

    // "ok", or the code and message answered.
    std::string set_order() const {
        auto set = replace_profile_load_order(profiles(), "p1", {"c.mod", "b.mod", "a.mod"});
        return set ? std::string("ok") : std::string(set.error().code) + ": " + set.error().message;
    }

    // What a start does for the Kenshi profiles: a change of a load order a kill or a failure left
    // settled, then the private folders and temporary files swept.
    void start_up() const {
        const auto now = fs::file_time_type::clock::now();
        settle_interrupted_profile_orders(profiles(), now);
        auto folders = replacement_folders(*storage_);
        std::erase_if(folders, recorded_change_unsettled);
        remove_leftover_replacements(folders, now);
        remove_leftover_temporaries(temporary_folders(*storage_), now);
    }

    testing::WalkedChange walked() const {
        return {
            c_.what(),
            profiles(),
            [this] { return set_order(); },
            [this] { start_up(); },
            [this] { return testing::contents_at(profiles()); },
            [](const std::string& answer) { return answer.find("does so when it next starts") != std::string::npos; },
            [](FsStep step, const fs::path& path) {
                return step == FsStep::kRename && path.filename() == kChangeRecordName;
            },
            [this] { return recorded_change_unsettled(profile()); }};
    }

private:
    OrderCase c_;
    testing::TempDir dir_;
    std::unique_ptr<testing::LoopDrive> drive_;
    std::unique_ptr<AppStorage> storage_;
};

// A walk of one case, given its world, the profiles folder kept to put back, and the profiles as they
// were before and as the new order leaves them.
using OrderWalk = std::function<void(const OrderWorld& w, const testing::KeptFolder& start, const Contents& before,
                                     const Contents& after)>;

void walk_each(std::span<const OrderCase> cases, const OrderWalk& walk) {
    for (const auto& c : cases) {
        const OrderWorld w(c);
        if (!w.unavailable().empty()) GTEST_SKIP() << w.unavailable();
        const testing::KeptFolder start(w.profiles());
        const auto before = testing::contents_at(w.profiles());
        ASSERT_EQ(w.set_order(), "ok") << c.what();
        const auto after = testing::contents_at(w.profiles());
        EXPECT_NE(before, after) << c.what();
        start.put_back();
        walk(w, start, before, after);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

const std::errc kDiskFullOrFailing[] = {std::errc::no_space_on_device, std::errc::io_error};
const std::errc kDiskFailing[] = {std::errc::io_error};

// Every file step of setting a profile's load order failing as a failing disk makes it fail (a full
// disk, EIO), from each of its steps of that kind on, reads and syncs included: an ok answer leaves the
// new order; one that says it may not be on the disk leaves it too, as the player sees it; one that
// says the next start puts the file back leaves it as it was once a start has run; any other failure
// leaves the profile wholly as it was at once.
TEST(KenshiProfileOrderOnAFailingDisk, EachStepFailingEndsWhollyBeforeOrAfterAndTheAnswerSaysWhich) {
    const FsStep steps[] = {FsStep::kCreateDir, FsStep::kLink,   FsStep::kCopy,       FsStep::kOpen,
                            FsStep::kRead,      FsStep::kWrite,  FsStep::kSync,       FsStep::kRename,
                            FsStep::kList,      FsStep::kRemove, FsStep::kSyncFolder, FsStep::kSyncDrive};
    const OrderCase cases[] = {{true, WalkDrive::kTestFolder}, {false, WalkDrive::kTestFolder}};
    walk_each(cases, [&](const OrderWorld& w, const testing::KeptFolder& start, const Contents& before,
                         const Contents& after) {
        walk_failing_disk(w.walked(), start, before, after, steps, kDiskFullOrFailing);
    });
}

// The same on the drives that make no exchanges, for the steps whose form the drive changes: what a
// file is told by, read from its bytes; on exFAT the old file kept by a copy and renames in place of an
// exchange, each entry synced on its own; on NTFS the old file kept by a link, and the new one taking
// the free name by a link and the removal of its private name. A failure's kind changes only its words.
TEST(KenshiProfileOrderOnAFailingDisk, OnExfatAndNtfsEachStepFailingEndsWhollyBeforeOrAfterAndTheAnswerSaysWhich) {
    const FsStep on_exfat[] = {FsStep::kOpen,   FsStep::kRead,   FsStep::kLink,       FsStep::kCopy,     FsStep::kSync,
                               FsStep::kRename, FsStep::kRemove, FsStep::kSyncFolder, FsStep::kSyncDrive};
    const FsStep on_ntfs[] = {FsStep::kOpen,   FsStep::kRead,   FsStep::kLink,
                              FsStep::kRename, FsStep::kRemove, FsStep::kSyncFolder};
    for (const auto& drive_and_steps : {std::pair{WalkDrive::kExfat, std::span<const FsStep>(on_exfat)},
                                        std::pair{WalkDrive::kNtfs, std::span<const FsStep>(on_ntfs)}}) {
        // Named apart, not bound: clang 14 cannot capture a structured binding.
        const auto drive = drive_and_steps.first;
        const auto steps = drive_and_steps.second;
        const OrderCase cases[] = {{true, drive}, {false, drive}};
        walk_each(cases, [&](const OrderWorld& w, const testing::KeptFolder& start, const Contents& before,
                             const Contents& after) {
            walk_failing_disk(w.walked(), start, before, after, steps, kDiskFailing);
        });
    }
}

// Setting a profile's load order killed before each of its steps from its record on; where that leaves
// a record no point before left, the start's settling killed before each of its own steps in turn; then
// a start that settles it. Each ends with the profiles wholly as before or wholly as after. A first
// order on exFAT is left out: its new file takes the free name by one rename, as on the test folder's
// drive; on NTFS it does so by a link, which a kill can leave beside the private name.
TEST(KenshiProfileOrderKilledTwice, ASetOrderKilledThenItsSettlingKilledEndsWhollyBeforeOrAfter) {
    const OrderCase cases[] = {{true, WalkDrive::kTestFolder},
                               {false, WalkDrive::kTestFolder},
                               {true, WalkDrive::kExfat},
                               {true, WalkDrive::kNtfs},
                               {false, WalkDrive::kNtfs}};
    walk_each(cases, [&](const OrderWorld& w, const testing::KeptFolder& start, const Contents& before,
                         const Contents& after) {
        EXPECT_GT(testing::walk_killed_twice(w.walked(), start, before, after), 0) << w.walked().what;
    });
}

}  // namespace
}  // namespace tallowbox::kenshi
