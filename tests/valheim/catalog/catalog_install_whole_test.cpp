#include <gtest/gtest.h>

#include <map>

#include "app/app_storage.h"
#include "app/temporary_folders.h"
#include "core/files/fs_error.h"
#include "core/files/replace_folder.h"
#include "support/file_step_kills.h"
#include "core/files/recorded_change.h"
#include "valheim/profile_recorded_changes.h"
#include "support/temp_dir.h"
#include "valheim/catalog/catalog_layout.h"
#include "valheim/profiles/profile_workspace.h"

namespace tallowbox::valheim {
namespace {

namespace fs = std::filesystem;
using Contents = std::map<std::string, std::string>;
using testing::contents_at;
using testing::write_file;

// Two extracted versions of a plugin package and of the BepInEx runtime package, and the profiles
// they go into.
struct CatalogWorld {
    testing::TempDir dir;
    std::unique_ptr<AppStorage> storage = make_app_storage(dir / "data");

    CatalogWorld() {
        fs::create_directories(profiles());
        for (const std::string version : {"1", "2"}) {
            const auto plugins = package("plugins", version);
            write_file(plugins / "BepInEx/plugins/Mod/Mod.dll", "mod " + version);
            write_file(plugins / "BepInEx/plugins/Mod/part.dll", std::string(64 << 10, version[0]));
            write_file(plugins / "BepInEx/config/mod.cfg", "mod = " + version);
            const auto runtime = package("runtime", version);
            write_file(runtime / "BepInEx/core/BepInEx.Preloader.dll", "preloader " + version);
            write_file(runtime / "BepInEx/core/BepInEx.dll", "core " + version);
            write_file(runtime / "BepInEx/patchers/Patch.dll", "patcher " + version);
        }
    }
    fs::path package(const std::string& kind, const std::string& version) const {
        return dir / "extracted" / (kind + "-" + version);
    }
    fs::path profiles() const { return storage->valheim.profiles_dir; }
    // Where a workspace's replacement is built, beside the Kenshi profiles.
    fs::path all_profiles() const { return profiles().parent_path(); }
    fs::path workspace(const std::string& profile) const { return profiles() / profile; }
    std::string install(const std::string& kind, const std::string& version, const std::string& profile) const {
        auto installed = install_extracted_package(package(kind, version), workspace(profile));
        return installed ? std::string("ok") : std::string(installed.error().code);
    }
    // A profile with the player's own files and version 1 of the plugin package.
    void make_old_profile(const std::string& profile) const {
        write_file(workspace(profile) / "notes.txt", "the player's notes");
        write_file(workspace(profile) / "BepInEx/plugins/Own/own.dll", "the player's plugin");
        ASSERT_EQ(install("plugins", "1", profile), "ok");
    }
    // What start-up does with what a kill left: an install into an existing profile settled, then
    // the private folders swept.
    void start_up() const {
        const auto now = fs::file_time_type::clock::now();
        settle_interrupted_profile_changes(profiles(), now);
        auto folders = replacement_folders(*storage);
        std::erase_if(folders, recorded_change_unsettled);
        remove_leftover_replacements(folders, now);
    }
};

// A catalog install that fails at any one of its file steps, as a full disk makes it fail, answers
// the failure and leaves every profile as it was; past the last step it completes.
TEST(CatalogInstallWhole, AFullDiskAtAnyStepLeavesTheProfilesAsTheyWere) {
    const FsStep steps[] = {FsStep::kCreateDir, FsStep::kLink, FsStep::kCopy,  FsStep::kOpen,
                            FsStep::kWrite,     FsStep::kSync, FsStep::kRename};
    struct Case {
        std::string what;
        std::string kind;
        std::string file;  // one the install brings, relative to the workspace
        std::string text;
    };
    const Case cases[] = {
        {"a plugin package into an existing profile", "plugins", "BepInEx/plugins/Mod/Mod.dll", "mod 2"},
        {"the runtime into an existing profile", "runtime", "BepInEx/core/BepInEx.dll", "core 2"},
    };
    for (const auto& c : cases) {
        for (auto step : steps) {
            CatalogWorld s;
            s.make_old_profile("p1");
            if (::testing::Test::HasFatalFailure()) return;
            const auto before = contents_at(s.all_profiles());
            int passes = 0;
            for (; passes < 500; ++passes) {
                std::string answer;
                {
                    ScopedFsFault full(step, s.all_profiles(), std::errc::no_space_on_device, passes);
                    answer = s.install(c.kind, "2", "p1");
                }
                const auto what = c.what + ", step " + std::to_string(static_cast<int>(step)) + " failing after " +
                                  std::to_string(passes);
                if (answer == "ok") {
                    const auto workspace = contents_at(s.workspace("p1"));
                    EXPECT_EQ(workspace.at(c.file), c.text) << what;
                    EXPECT_EQ(workspace.at("notes.txt"), "the player's notes") << what;
                    break;
                }
                EXPECT_EQ(answer, "PROFILE_WRITE") << what;
                // Renames that keep failing fail the put-back too: the next start puts the change back.
                if (step == FsStep::kRename) s.start_up();
                EXPECT_EQ(contents_at(s.all_profiles()), before) << what;
            }
            EXPECT_LT(passes, 500) << c.what;
        }
    }
}

// Killed before each file step of an install into an existing profile (a plugin package over its
// other version, or the runtime beside a patcher of the player's), and inside each of its writes and
// removals, the profile is wholly as it was or as the install leaves it at the next start, and
// start-up leaves nothing else behind.
TEST(CatalogInstallWhole, AKilledInstallIntoAnExistingProfileEndsWhollyBeforeOrAfter) {
    for (const std::string kind : {"plugins", "runtime"}) {
        CatalogWorld s;
        s.make_old_profile("p1");
        write_file(s.workspace("p1") / "BepInEx/patchers/Mine.dll", "the player's patcher");
        const auto whole_old = contents_at(s.workspace("p1"));
        const testing::KeptFolder start(s.dir.path());
        ASSERT_EQ(s.install(kind, "2", "p1"), "ok");
        const auto whole_new = contents_at(s.workspace("p1"));
        ASSERT_NE(whole_old, whole_new) << kind;
        EXPECT_EQ(whole_new.at("BepInEx/patchers/Mine.dll"), "the player's patcher") << kind;
        start.put_back();
        const int kills = testing::kill_at_every_file_step(
            s.dir.path(), [&] { (void)s.install(kind, "2", "p1"); },
            [&](const testing::KillPoint& point) {
                s.start_up();
                const auto now = contents_at(s.workspace("p1"));
                EXPECT_TRUE(now == whole_old || now == whole_new) << kind << ", " << point.describe();
                // The profiles folder and the workspace, nothing beside them.
                EXPECT_EQ(contents_at(s.all_profiles()).size(), now.size() + 2) << kind << ", " << point.describe();
                start.put_back();
            });
        EXPECT_GT(kills, 0) << kind;
    }
}

// Killed before each file step of an install of the runtime into a new profile, and inside each of
// its writes and removals, the profile is missing or whole, so never ready without every part.
TEST(CatalogInstallWhole, AKilledRuntimeInstallIsNeverReadyWithoutEveryPart) {
    CatalogWorld s;
    ASSERT_EQ(s.install("runtime", "1", "whole"), "ok");
    const auto whole = contents_at(s.workspace("whole"));
    const testing::KeptFolder start(s.dir.path());
    const int kills = testing::kill_at_every_file_step(
        s.dir.path(), [&] { (void)s.install("runtime", "1", "p1"); },
        [&](const testing::KillPoint& point) {
            s.start_up();
            if (fs::exists(s.workspace("p1"))) {
                EXPECT_EQ(contents_at(s.workspace("p1")), whole) << point.describe();
                auto ready = valheim_profile_has_bepinex(s.profiles(), "p1");
                ASSERT_TRUE(ready) << point.describe();
                EXPECT_TRUE(*ready) << point.describe();
            }
            EXPECT_EQ(contents_at(s.all_profiles()).size(), contents_at(s.profiles()).size() + 1) << point.describe();
            start.put_back();
        });
    EXPECT_GT(kills, 0);
}

}  // namespace
}  // namespace tallowbox::valheim
