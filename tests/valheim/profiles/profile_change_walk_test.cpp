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
#include "core/files/leftover_temporaries.h"
#include "core/files/new_names.h"
#include "core/files/replace_folder.h"
#include "support/file_step_kills.h"
#include "support/log_capture.h"
#include "support/loop_drive.h"
#include "support/temp_dir.h"
#include "core/files/recorded_change.h"
#include "valheim/profile_recorded_changes.h"
#include "valheim/catalog/catalog_layout.h"
#include "valheim/packs/pack_fixture.h"
#include "valheim/packs/pack_install.h"

namespace tallowbox::valheim {
namespace {

namespace fs = std::filesystem;
using Contents = std::map<std::string, std::string>;
using testing::contents_at;
using testing::DriveFormat;
using testing::write_file;

// What goes into an existing profile: a pack over its other version, a catalog package of two plugin
// folders over its other version, or the catalog's BepInEx package beside a patcher of the player's.
enum class Install { kPack, kPlugins, kRuntime };

// Where the data folder is: on the test folder's own drive (ext4 here), or on an exFAT drive mounted
// through FUSE, which makes neither hard links nor exchanges.
enum class Drive { kTestFolder, kExfat };

struct ChangeCase {
    Install install;
    Drive drive;
    std::string what() const {
        static const char* const kInstalls[] = {"a pack", "a catalog package", "the BepInEx package"};
        return std::string(kInstalls[static_cast<int>(install)]) + (drive == Drive::kExfat ? " on exFAT" : "");
    }
};

// A profile p1 with the player's own files and the install's first version, and its second version.
class ChangeWorld {
public:
    explicit ChangeWorld(const ChangeCase& c) : c_(c) {
        if (c.drive == Drive::kExfat) {
            drive_ = std::make_unique<testing::LoopDrive>(dir_ / "drive", 64, DriveFormat::kExfat);
            if (!drive_->unavailable().empty()) return;
        }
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
        // The catalog's packages go over a profile that holds the first plugin package.
        const bool first = c.install == Install::kPack ? install("1") == "ok" : install_package("plugins", "1").ok();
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
            if (c_.install == Install::kPack) {
                auto installed = install_pack_into_profile(storage_->valheim.packs_dir, profiles(), "pack-" + version,
                                                           "p1");
                if (!installed) return std::move(installed).error();
                return {};
            }
            return install_package(c_.install == Install::kPlugins ? "plugins" : "runtime", version);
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

bool says_it_stands(const std::string& answer) { return answer.find("may not be on the disk") != std::string::npos; }

// The rename that puts the change's record in place, from which on a kill leaves a start to settle it.
bool record_written(FsStep step, const fs::path& path) {
    return step == FsStep::kRename && path.filename() == kChangeRecordName;
}

// The workspace as it is, and as the second version leaves it: installed once, then put back.
struct Versions {
    Contents before;
    Contents after;
};

Versions versions_of(const ChangeWorld& w, const ChangeCase& c, const testing::KeptFolder& start) {
    Versions both{contents_at(w.workspace()), {}};
    const auto answer = w.install("2");
    EXPECT_EQ(answer, "ok") << c.what();
    both.after = contents_at(w.workspace());
    EXPECT_NE(both.before, both.after) << c.what();
    start.put_back();
    return both;
}

const Install kInstalls[] = {Install::kPack, Install::kPlugins, Install::kRuntime};

// A walk of one install, given its world, the profiles folder kept to put back, and both versions.
using InstallWalk = std::function<void(const ChangeCase& c, const ChangeWorld& w, const testing::KeptFolder& start,
                                       const Contents& before, const Contents& after)>;

void walk_each(Drive drive, std::span<const Install> installs, const InstallWalk& walk) {
    for (auto install : installs) {
        const ChangeCase c{install, drive};
        const ChangeWorld w(c);
        if (!w.unavailable().empty()) GTEST_SKIP() << w.unavailable();
        const testing::KeptFolder start(w.scope());
        const auto versions = versions_of(w, c, start);
        walk(c, w, start, versions.before, versions.after);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// Every file step of an install into an existing profile failing as a failing disk makes it fail (a
// full disk, EIO), from each of its steps of that kind on, syncs included: an ok answer leaves the
// whole new version; one that says the change was made but may not be on the disk leaves it too (the
// change stands past its commit point); any other failure leaves the profile wholly as it was, once
// a start has put back what the failure could not.
void walk_failing_disk(Drive drive, std::span<const FsStep> steps, std::span<const std::errc> errors) {
    walk_each(drive, kInstalls,
              [&](const ChangeCase& c, const ChangeWorld& w, const testing::KeptFolder& start, const Contents& before,
                  const Contents& after) {
                  for (auto step : steps) {
                      for (auto error : errors) {
                          int passes = 0;
                          for (; passes < 500; ++passes) {
                              start.put_back();
                              std::string answer;
                              {
                                  ScopedFsFault failing(step, w.scope(), error, passes);
                                  answer = w.install("2");
                              }
                              const auto what = c.what() + ", step " + std::to_string(static_cast<int>(step)) +
                                                " failing (" + std::make_error_code(error).message() + ") after " +
                                                std::to_string(passes) + ": " + answer;
                              w.start_up();
                              if (answer == "ok" || says_it_stands(answer)) {
                                  EXPECT_EQ(contents_at(w.workspace()), after) << what;
                                  if (answer == "ok") break;
                                  continue;
                              }
                              EXPECT_EQ(contents_at(w.workspace()), before) << what;
                              EXPECT_EQ(contents_at(w.scope()).size(), before.size() + 2) << what;
                          }
                          EXPECT_LT(passes, 500) << c.what();
                      }
                  }
              });
}

TEST(ProfileChangeOnAFailingDisk, EachStepFailingEndsWhollyBeforeOrAfterAndTheAnswerSaysWhich) {
    const FsStep steps[] = {FsStep::kCreateDir, FsStep::kLink,   FsStep::kCopy,       FsStep::kOpen,
                            FsStep::kRead,      FsStep::kWrite,  FsStep::kSync,       FsStep::kRename,
                            FsStep::kList,      FsStep::kRemove, FsStep::kSyncFolder, FsStep::kSyncDrive};
    const std::errc errors[] = {std::errc::no_space_on_device, std::errc::io_error};
    walk_failing_disk(Drive::kTestFolder, steps, errors);
}

// The same on a drive with neither links nor exchange, for the steps whose form the drive changes
// (an old file kept by a copy, renames in place of an exchange, each entry synced on its own): the
// install stages what it brings alike on every drive, and a failure's kind changes only its words.
TEST(ProfileChangeOnAFailingDisk, OnExfatEachStepFailingEndsWhollyBeforeOrAfterAndTheAnswerSaysWhich) {
    const FsStep steps[] = {FsStep::kLink,   FsStep::kCopy,       FsStep::kSync,     FsStep::kRename,
                            FsStep::kRemove, FsStep::kSyncFolder, FsStep::kSyncDrive};
    const std::errc errors[] = {std::errc::io_error};
    walk_failing_disk(Drive::kExfat, steps, errors);
}

// What a kill left under the profiles folder, each private name's random part put as "T": two points
// that leave the same have the same settling to walk.
Contents left_by_kill(const ChangeWorld& w) {
    Contents left;
    for (const auto& [named, bytes] : contents_at(w.scope())) {
        auto path = named;
        for (auto at = path.find(kTemporaryNamePrefix); at != std::string::npos;
             at = path.find(kTemporaryNamePrefix, at + 1)) {
            path.replace(at + kTemporaryNamePrefix.size(), kTemporaryNameRandomLength, "T");
        }
        left[path] = bytes;
    }
    return left;
}

// An install into an existing profile killed before each of its steps from its record on; where that
// leaves a record for the next start that no point before left, that start's settling killed before
// each of its own steps in turn; then a start that settles it. Each ends with the workspace wholly as
// before or wholly as after, and nothing else beside it. (The single kills, inside steps too, before
// the record too, are walked by each install's own tests.)
void walk_killed_twice(Drive drive, std::span<const Install> installs) {
    walk_each(
        drive, installs,
        [&](const ChangeCase& c, const ChangeWorld& w, const testing::KeptFolder& start, const Contents& before,
            const Contents& after) {
            const auto change = [&] { (void)w.install("2"); };
            const auto settle = [&] { w.start_up(); };
            const auto expect_whole = [&](const std::string& what) {
                w.start_up();
                const auto now = contents_at(w.workspace());
                EXPECT_TRUE(now == before || now == after) << c.what() << ", " << what;
                // The profiles folder and the workspace, nothing beside them.
                EXPECT_EQ(contents_at(w.scope()).size(), now.size() + 2) << c.what() << ", " << what;
            };
            std::set<Contents> walked;
            int settlings = 0;
            for (int step = 1; testing::killed_before_file_step_after(w.scope(), record_written, step, change);
                 ++step) {
                const auto what = "killed before step " + std::to_string(step) + " after its record";
                if (w.record_left() && walked.insert(left_by_kill(w)).second) {
                    ++settlings;
                    for (int settled = 1; testing::killed_before_file_step(w.scope(), settled, settle); ++settled) {
                        expect_whole(what + ", then its settling before its step " + std::to_string(settled));
                        start.put_back();
                        ASSERT_TRUE(testing::killed_before_file_step_after(w.scope(), record_written, step, change))
                            << c.what() << ", " << what;
                    }
                }
                expect_whole(what);
                start.put_back();
                if (::testing::Test::HasFatalFailure()) return;
            }
            expect_whole("run to its end");
            EXPECT_GT(settlings, 1) << c.what();
        });
}

TEST(ProfileChangeKilledTwice, AnInstallKilledThenItsSettlingKilledEndsWhollyBeforeOrAfter) {
    walk_killed_twice(Drive::kTestFolder, kInstalls);
}

// The same on a drive with neither links nor exchange, for the catalog's packages: between them they
// swap folders aside, files kept by copies and a folder laid over entry by entry, as a pack does.
TEST(ProfileChangeKilledTwice, OnExfatAnInstallKilledThenItsSettlingKilledEndsWhollyBeforeOrAfter) {
    const Install installs[] = {Install::kPlugins, Install::kRuntime};
    walk_killed_twice(Drive::kExfat, installs);
}

// A catalog package of two plugin folders killed between one folder's two renames, its old version set
// aside and the new one not yet in; the player copies the plugin back by hand; then a start. The
// player's copy keeps the name, the version the change set aside is kept beside the workspace's
// folders, under a name that says so and that the log names (BepInEx loads nothing there), and
// everything else is as before the install.
TEST(ProfileChangeKilledTwice, AnOldFolderWhoseNameThePlayerTookIsKeptBesideTheWorkspace) {
    ChangeWorld w({Install::kPlugins, Drive::kTestFolder});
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
