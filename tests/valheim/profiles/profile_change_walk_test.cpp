#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/app_storage.h"
#include "app/temporary_folders.h"
#include "core/files/fs_error.h"
#include "core/files/leftover_temporaries.h"
#include "core/files/replace_folder.h"
#include "support/file_step_kills.h"
#include "support/loop_drive.h"
#include "support/temp_dir.h"
#include "valheim/bepinex/runtime_swap_record.h"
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
                auto installed = install_pack_into_profile(storage_->valheim.packs_dir, profiles(), "pack-" + version, "p1");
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
        settle_interrupted_runtime_copies(profiles(), now);
        auto folders = replacement_folders(*storage_);
        std::erase_if(folders, runtime_copy_unsettled);
        remove_leftover_replacements(folders, now);
    }

    // Whether a record of a change under way is left in the workspace for a start to settle.
    bool record_left() const {
        for (const auto& entry : fs::recursive_directory_iterator(workspace())) {
            if (entry.path().filename() == kRuntimeSwapRecord) return true;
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

const ChangeCase kCases[] = {
    {Install::kPack, Drive::kTestFolder},    {Install::kPlugins, Drive::kTestFolder},
    {Install::kRuntime, Drive::kTestFolder}, {Install::kPack, Drive::kExfat},
    {Install::kPlugins, Drive::kExfat},      {Install::kRuntime, Drive::kExfat},
};

// Every file step of an install into an existing profile failing as a failing disk makes it fail (a
// full disk, EIO), from each of its steps of that kind on, syncs included: an ok answer leaves the
// whole new version; one that says the change was made but may not be on the disk leaves it too (the
// change stands past its commit point); any other failure leaves the profile wholly as it was, once
// a start has put back what the failure could not. On a drive with neither links nor exchange too.
TEST(ProfileChangeOnAFailingDisk, EachStepFailingEndsWhollyBeforeOrAfterAndTheAnswerSaysWhich) {
    const FsStep steps[] = {FsStep::kCreateDir, FsStep::kLink, FsStep::kCopy,       FsStep::kOpen,
                            FsStep::kRead,      FsStep::kWrite, FsStep::kSync,      FsStep::kRename,
                            FsStep::kList,      FsStep::kRemove, FsStep::kSyncFolder, FsStep::kSyncDrive};
    const std::errc errors[] = {std::errc::no_space_on_device, std::errc::io_error};
    for (const auto& c : kCases) {
        ChangeWorld w(c);
        if (!w.unavailable().empty()) {
            std::cout << c.what() << " skipped: " << w.unavailable() << "\n";
            continue;
        }
        const testing::KeptFolder start(w.root());
        const auto before = contents_at(w.workspace());
        ASSERT_EQ(w.install("2"), "ok") << c.what();
        const auto after = contents_at(w.workspace());
        ASSERT_NE(before, after) << c.what();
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
                    const auto what = c.what() + ", step " + std::to_string(static_cast<int>(step)) + " failing (" +
                                      std::make_error_code(error).message() + ") after " + std::to_string(passes) +
                                      ": " + answer;
                    if (answer == "ok" || says_it_stands(answer)) {
                        w.start_up();
                        EXPECT_EQ(contents_at(w.workspace()), after) << what;
                        if (answer == "ok") break;
                        continue;
                    }
                    w.start_up();
                    EXPECT_EQ(contents_at(w.workspace()), before) << what;
                    EXPECT_EQ(contents_at(w.scope()).size(), before.size() + 2) << what;
                }
                EXPECT_LT(passes, 500) << c.what();
            }
        }
    }
}

}  // namespace
}  // namespace tallowbox::valheim
