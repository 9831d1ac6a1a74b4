#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "app/app_storage.h"
#include "app/temporary_folders.h"
#include "core/display_path.h"
#include "core/files/fs_error.h"
#include "core/files/later_removal.h"
#include "core/files/leftover_temporaries.h"
#include "core/files/new_names.h"
#include "core/files/replace_folder.h"
#include "support/change_walks.h"
#include "support/file_step_kills.h"
#include "support/log_capture.h"
#include "support/loop_drive.h"
#include "support/temp_dir.h"
#include "core/files/recorded_change.h"
#include "valheim/profile_recorded_changes.h"
#include "valheim/catalog/catalog_layout.h"
#include "valheim/packs/pack_fixture.h"
#include "valheim/packs/pack_install.h"
#include "valheim/bepinex/runtime_into_profile.h"

namespace tallowbox::valheim {
namespace {

namespace fs = std::filesystem;
using testing::Contents;
using testing::contents_at;
using testing::WalkDrive;
using testing::write_file;

// What goes into an existing profile: a pack over its other version, a catalog package of two plugin
// folders over its other version, the catalog's BepInEx package beside a patcher of the player's, or
// the BepInEx runtime prepared anew (its core, and its patchers beside the player's).
enum class Install { kPack, kPlugins, kRuntime, kPrepare };

struct ChangeCase {
    Install install;
    WalkDrive drive;
    std::string what() const {
        static const char* const kInstalls[] = {"a pack", "a catalog package", "the BepInEx package",
                                                "a runtime preparation"};
        return std::string(kInstalls[static_cast<int>(install)]) + " on " + testing::drive_name(drive);
    }
};

// A profile p1 with the player's own files and the install's first version, and its second version.
class ChangeWorld {
public:
    explicit ChangeWorld(const ChangeCase& c) : c_(c), drive_(testing::mount_walk_drive(c.drive, dir_ / "drive")) {
        if (!unavailable().empty()) return;
        storage_ = make_app_storage(root() / "data");
        fs::create_directories(profiles());
        for (const std::string version : {"1", "2"}) {
            testing_packs::make_library_pack_version(storage_->valheim.packs_dir / ("pack-" + version), version);
            const auto plugins = package("plugins", version);
            write_file(plugins / "BepInEx/plugins/Mod/Mod.dll", "mod " + version);
            write_file(plugins / "BepInEx/plugins/Other/Other.dll", "other " + version);
            write_file(plugins / "BepInEx/config/mod.cfg", "mod = " + version);
            const auto runtime = package("runtime", version);
            write_file(runtime / "BepInEx/core/BepInEx.Preloader.dll", "preloader " + version);
            write_file(runtime / "BepInEx/core/BepInEx.dll", "core " + version);
            write_file(runtime / "BepInEx/patchers/Patch.dll", "patcher " + version);
        }
        write_file(workspace() / "notes.txt", "the player's notes");
        write_file(workspace() / "BepInEx/plugins/Own/own.dll", "the player's plugin");
        write_file(workspace() / "BepInEx/patchers/Mine.dll", "the player's patcher");
        // The catalog's packages go over a profile that holds the first plugin package, a preparation
        // over one that holds the first runtime.
        const bool first = c.install == Install::kPack ? install("1") == "ok"
                           : c.install == Install::kPrepare
                               ? copy_runtime_into_profile(package("runtime", "1"), workspace()).ok()
                               : install_package("plugins", "1").ok();
        if (!first) ADD_FAILURE() << c.what() << ": the first version did not go in";
        write_file(workspace() / "BepInEx/config/A.cfg", "a = edited");
    }

    // Empty when the drive is there; else why not.
    std::string unavailable() const { return drive_ ? drive_->unavailable() : std::string(); }
    fs::path scope() const { return profiles().parent_path(); }
    fs::path workspace() const { return profiles() / "p1"; }
    // The test's whole world on the drive, for the walks to put back.
    fs::path root() const { return drive_ ? drive_->root() / "world" : dir_ / "world"; }

    // "ok", or the code and message answered.
    std::string install(const std::string& version) const {
        auto answered = [&]() -> Result<void> {
            switch (c_.install) {
                case Install::kPack: {
                    auto installed = install_pack_into_profile(storage_->valheim.packs_dir, profiles(),
                                                               "pack-" + version, "p1");
                    if (!installed) return std::move(installed).error();
                    return {};
                }
                case Install::kPrepare: return copy_runtime_into_profile(package("runtime", version), workspace());
                case Install::kPlugins: return install_package("plugins", version);
                case Install::kRuntime: return install_package("runtime", version);
            }
            return {};
        }();
        return answered ? std::string("ok") : std::string(answered.error().code) + ": " + answered.error().message;
    }

    // What a start does with what a kill or a failure left: an interrupted change settled, then the
    // private folders swept.
    void start_up() const {
        const auto now = fs::file_time_type::clock::now();
        settle_interrupted_profile_changes(profiles(), now);
        auto folders = replacement_folders(*storage_);
        std::erase_if(folders, recorded_change_unsettled);
        remove_leftover_replacements(folders, now);
    }

    // Whether a record of a change under way is left in the workspace for a start to settle.
    bool record_left() const {
        for (const auto& entry : fs::recursive_directory_iterator(workspace())) {
            if (entry.path().filename() == kChangeRecordName) return true;
        }
        return false;
    }

    testing::WalkedChange walked() const {
        return {c_.what(),
                scope(),
                [this] { return install("2"); },
                [this] { start_up(); },
                [this] {
                    // An install that removes what it replaced after its answer has done so.
                    wait_for_later_removals();
                    return contents_at(scope());
                },
                [](const std::string& answer) { return answer.find("incomplete until") != std::string::npos; },
                [](FsStep step, const fs::path& path) {
                    return step == FsStep::kRename && path.filename() == kChangeRecordName;
                },
                [this] { return record_left(); }};
    }

private:
    fs::path profiles() const { return storage_->valheim.profiles_dir; }
    Result<void> install_package(const std::string& kind, const std::string& version) const {
        auto installed = install_extracted_package(package(kind, version), workspace());
        if (!installed) return std::move(installed).error();
        return {};
    }
    fs::path package(const std::string& kind, const std::string& version) const {
        return dir_ / "extracted" / (kind + "-" + version);
    }

    ChangeCase c_;
    testing::TempDir dir_;
    std::unique_ptr<testing::LoopDrive> drive_;
    std::unique_ptr<AppStorage> storage_;
};

// The rename that puts the change's record in place, from which on a kill leaves a start to settle it.
bool record_written(FsStep step, const fs::path& path) {
    return step == FsStep::kRename && path.filename() == kChangeRecordName;
}

// A walk of one install, given its world, the profiles folder kept to put back, and the world as the
// second version leaves it and as it was before.
using InstallWalk = std::function<void(const ChangeWorld& w, const testing::KeptFolder& start, const Contents& before,
                                       const Contents& after)>;

void walk_each(WalkDrive drive, std::span<const Install> installs, const InstallWalk& walk) {
    for (auto install : installs) {
        const ChangeCase c{install, drive};
        const ChangeWorld w(c);
        if (!w.unavailable().empty()) GTEST_SKIP() << w.unavailable();
        const testing::KeptFolder start(w.scope());
        const auto before = contents_at(w.scope());
        ASSERT_EQ(w.install("2"), "ok") << c.what();
        const auto after = contents_at(w.scope());
        EXPECT_NE(before, after) << c.what();
        start.put_back();
        walk(w, start, before, after);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

const Install kInstalls[] = {Install::kPack, Install::kPlugins, Install::kRuntime, Install::kPrepare};
const std::errc kFullOrFailing[] = {std::errc::no_space_on_device, std::errc::io_error};
const std::errc kFailing[] = {std::errc::io_error};

// Every file step of an install into an existing profile, and of a runtime's preparation, failing as a
// failing disk makes it fail (a full disk, EIO), from each of its steps of that kind on, reads and
// syncs included: an ok answer leaves the whole new version; one that says the change was made but may
// not be on the disk leaves it too (the change stands past its commit point); one that says the profile
// is incomplete until the next start leaves it as it was once a start has run; any other failure leaves
// the profile wholly as it was at once.
TEST(ProfileChangeOnAFailingDisk, EachStepFailingEndsWhollyBeforeOrAfterAndTheAnswerSaysWhich) {
    const FsStep steps[] = {FsStep::kCreateDir, FsStep::kLink,   FsStep::kCopy,       FsStep::kOpen,
                            FsStep::kRead,      FsStep::kWrite,  FsStep::kSync,       FsStep::kRename,
                            FsStep::kList,      FsStep::kRemove, FsStep::kSyncFolder, FsStep::kSyncDrive};
    walk_each(
        WalkDrive::kTestFolder, kInstalls,
        [&](const ChangeWorld& w, const testing::KeptFolder& start, const Contents& before, const Contents& after) {
            walk_failing_disk(w.walked(), start, before, after, steps, kFullOrFailing);
        });
}

// The same on the drives that make no exchanges, for the steps whose form the drive changes: on exFAT
// an old file kept by a copy, renames in place of an exchange, each entry synced on its own; on NTFS a
// file stepping aside and taking a free name by a link, and what a file is told by read from its bytes.
// The install stages what it brings alike on every drive, and a failure's kind changes only its words.
TEST(ProfileChangeOnAFailingDisk, OnExfatAndNtfsEachStepFailingEndsWhollyBeforeOrAfterAndTheAnswerSaysWhich) {
    const FsStep on_exfat[] = {FsStep::kLink,   FsStep::kCopy,       FsStep::kSync,     FsStep::kRename,
                               FsStep::kRemove, FsStep::kSyncFolder, FsStep::kSyncDrive};
    const FsStep on_ntfs[] = {FsStep::kLink, FsStep::kRead, FsStep::kRename, FsStep::kRemove, FsStep::kSyncFolder};
    const std::pair<WalkDrive, std::span<const FsStep>> drives[] = {{WalkDrive::kExfat, on_exfat},
                                                                    {WalkDrive::kNtfs, on_ntfs}};
    for (const auto& drive : drives) {
        walk_each(
            drive.first, kInstalls,
            [&](const ChangeWorld& w, const testing::KeptFolder& start, const Contents& before, const Contents& after) {
                walk_failing_disk(w.walked(), start, before, after, drive.second, kFailing);
            });
    }
}

// An install into an existing profile, or a runtime's preparation, killed before each of its steps from
// its record on; where that leaves a record for the next start that no point before left, that start's
// settling killed before each of its own steps in turn; then a start that settles it. Each ends with the
// profiles wholly as before or wholly as after, and nothing else beside them. (The single kills, inside
// steps too, before the record too, are walked by each install's own tests.)
void walk_killed_twice(WalkDrive drive, std::span<const Install> installs) {
    walk_each(
        drive, installs,
        [&](const ChangeWorld& w, const testing::KeptFolder& start, const Contents& before, const Contents& after) {
            EXPECT_GT(testing::walk_killed_twice(w.walked(), start, before, after), 1);
        });
}

TEST(ProfileChangeKilledTwice, AnInstallKilledThenItsSettlingKilledEndsWhollyBeforeOrAfter) {
    walk_killed_twice(WalkDrive::kTestFolder, kInstalls);
}

// The same on the drives that make no exchanges, for the catalog's plugins and a runtime's preparation:
// between them they swap folders aside, files kept by copies or links and a folder laid over entry by
// entry, as a pack does.
TEST(ProfileChangeKilledTwice, OnExfatAndNtfsAnInstallKilledThenItsSettlingKilledEndsWhollyBeforeOrAfter) {
    const Install installs[] = {Install::kPlugins, Install::kPrepare};
    walk_killed_twice(WalkDrive::kExfat, installs);
    walk_killed_twice(WalkDrive::kNtfs, installs);
}

// A catalog package of two plugin folders killed between one folder's two renames, its old version set
// aside and the new one not yet in; the player copies the plugin back by hand; then a start. The
// player's copy keeps the name, the version the change set aside is kept beside the workspace's
// folders, under a name that says so and that the log names (BepInEx loads nothing there), and
// everything else is as before the install.
TEST(ProfileChangeKilledTwice, AnOldFolderWhoseNameThePlayerTookIsKeptBesideTheWorkspace) {
    ChangeWorld w({Install::kPlugins, WalkDrive::kTestFolder});
    const auto before = contents_at(w.workspace());
    const testing::KeptFolder start(w.scope());
    const auto plugins = w.workspace() / "BepInEx/plugins";
    // The first point after the record at which a plugin folder's name is free.
    std::string taken;
    for (int step = 1; taken.empty(); ++step) {
        start.put_back();
        ASSERT_TRUE(
            testing::killed_before_file_step_after(w.scope(), record_written, step, [&] { (void)w.install("2"); }));
        for (const std::string name : {"Mod", "Other"}) {
            if (!fs::exists(plugins / name)) taken = name;
        }
    }
    write_file(plugins / taken / (taken + ".dll"), "copied back by the player");
    testing::LogCapture log;
    w.start_up();
    auto expected = before;
    for (const auto& [path, bytes] : before) {
        const auto in_plugins = "BepInEx/plugins/" + taken;
        if (path.starts_with(in_plugins)) {
            expected[taken + " (kept by Tallowbox)" + path.substr(in_plugins.size())] = bytes;
        }
    }
    expected["BepInEx/plugins/" + taken + "/" + taken + ".dll"] = "copied back by the player";
    EXPECT_EQ(contents_at(w.workspace()), expected);
    const auto kept = display_path(w.workspace() / (taken + " (kept by Tallowbox)"));
    EXPECT_TRUE(std::ranges::any_of(log.records(), [&](const std::string& line) {
        return line.find(kept) != std::string::npos;
    })) << kept;
}

}  // namespace
}  // namespace tallowbox::valheim
