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
#include "valheim/packs/pack_fixture.h"
#include "valheim/packs/pack_install.h"
#include "valheim/profiles/profile_workspace.h"

namespace tallowbox::valheim {
namespace {

namespace fs = std::filesystem;
using Contents = std::map<std::string, std::string>;
using testing::contents_at;
using testing::write_file;

struct WholeInstallWorld {
    testing::TempDir dir;
    std::unique_ptr<AppStorage> storage = make_app_storage(dir / "data");

    WholeInstallWorld() {
        fs::create_directories(profiles());
        testing_packs::make_library_pack_version(storage->valheim.packs_dir / "old-pack", "1");
        testing_packs::make_library_pack_version(storage->valheim.packs_dir / "new-pack", "2");
    }
    fs::path profiles() const { return storage->valheim.profiles_dir; }
    // Where a workspace's replacement is built, beside the Kenshi profiles.
    fs::path all_profiles() const { return profiles().parent_path(); }
    fs::path workspace(const std::string& profile) const { return profiles() / profile; }
    std::string install(const std::string& pack, const std::string& profile,
                        OldFolder old = OldFolder::kRemoveNow) const {
        auto installed = install_pack_into_profile(storage->valheim.packs_dir, profiles(), pack, profile, old);
        return installed ? std::string("ok") : std::string(installed.error().code);
    }
    // A profile of the old pack with the player's own files and an edited configuration file.
    void make_old_profile(const std::string& profile) const {
        write_file(workspace(profile) / "notes.txt", "the player's notes");
        write_file(workspace(profile) / "BepInEx/LogOutput.log", "last run");
        write_file(workspace(profile) / "BepInEx/plugins/Own/own.dll", "the player's plugin");
        ASSERT_EQ(install("old-pack", profile), "ok");
        write_file(workspace(profile) / "BepInEx/config/A.cfg", "a = edited");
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

// The parts a whole install of `version` brings, relative to the workspace.
void expect_whole_version(const Contents& workspace, const std::string& version, const std::string& what) {
    const Contents expected{
        {"BepInEx/core/BepInEx.Preloader.dll", "preloader"},
        {"BepInEx/core/BepInEx.dll", "core " + version},
        {"BepInEx/patchers/Patch.dll", "patcher " + version},
        {"BepInEx/plugins/zeta-" + version + "/zeta.dll", "zeta " + version},
        {"BepInEx/config/b.cfg", "value = " + version},
        {"pack-baseline/config/b.cfg", "value = " + version},
        {std::string("BepInEx/config/") + testing_packs::kNestedConfig, "spider " + version},
        {std::string("pack-baseline/config/") + testing_packs::kNestedConfig, "spider " + version},
        {"profile-art.png", "art " + version},
    };
    for (const auto& [name, text] : expected) {
        auto found = workspace.find(name);
        ASSERT_NE(found, workspace.end()) << what << ": " << name;
        EXPECT_EQ(found->second, text) << what << ": " << name;
    }
}

// A pack install into an existing profile that fails at any one of its file steps, as a full disk
// makes it fail, answers the failure and leaves every profile as it was, with nothing of the
// attempt left behind; past the last step it completes.
TEST(PackInstallWhole, AFullDiskAtAnyStepLeavesTheProfilesAsTheyWere) {
    const FsStep steps[] = {FsStep::kCreateDir, FsStep::kLink, FsStep::kCopy,  FsStep::kOpen,
                            FsStep::kWrite,     FsStep::kSync, FsStep::kRename};
    struct Case {
        std::string what;
        bool existing;
    };
    const Case cases[] = {{"an existing profile", true}, {"a new profile", false}};
    for (const auto& c : cases) {
        for (auto step : steps) {
            // A failed attempt leaves the world as it was, ready for the next.
            WholeInstallWorld s;
            if (c.existing) s.make_old_profile("p1");
            if (::testing::Test::HasFatalFailure()) return;
            const auto before = contents_at(s.all_profiles());
            int passes = 0;
            for (; passes < 500; ++passes) {
                std::string answer;
                {
                    ScopedFsFault full(step, s.all_profiles(), std::errc::no_space_on_device, passes);
                    answer = s.install("new-pack", "p1");
                }
                const auto what = c.what + ", step " + std::to_string(static_cast<int>(step)) + " failing after " +
                                  std::to_string(passes);
                if (answer == "ok") {
                    expect_whole_version(contents_at(s.workspace("p1")), "2", what);
                    break;
                }
                // Renames that keep failing fail the put-back too: the next start puts the change back.
                if (step == FsStep::kRename) s.start_up();
                EXPECT_EQ(contents_at(s.all_profiles()), before) << what << " answered " << answer;
            }
            EXPECT_LT(passes, 500) << c.what;
        }
    }
}

// An install into a profile keeps the player's own files and edits and replaces everything the
// pack brings, its plugins folder whole.
TEST(PackInstallWhole, KeepsThePlayersFilesAndReplacesThePacksParts) {
    WholeInstallWorld s;
    s.make_old_profile("p1");
    ASSERT_EQ(s.install("new-pack", "p1"), "ok");
    const auto workspace = contents_at(s.workspace("p1"));
    expect_whole_version(workspace, "2", "installed");
    EXPECT_EQ(workspace.at("notes.txt"), "the player's notes");
    EXPECT_EQ(workspace.at("BepInEx/LogOutput.log"), "last run");
    EXPECT_EQ(workspace.at("BepInEx/config/A.cfg"), "a = edited");
    EXPECT_FALSE(workspace.contains("BepInEx/plugins/Own/own.dll"));
    EXPECT_FALSE(workspace.contains("BepInEx/plugins/zeta-1/zeta.dll"));
    // Nothing else is left in the folder the new workspace was built in.
    EXPECT_EQ(contents_at(s.all_profiles()).size(), contents_at(s.profiles()).size() + 1);
}

// Killed before each file step of an install of one version over the other in an existing
// profile, and inside each of its writes and removals, the profile is wholly one of them at the
// next start, and start-up leaves nothing else behind: also the old workspace that, as the command
// has it, was still being removed after the answer.
TEST(PackInstallWhole, AKilledInstallIntoAnExistingProfileLeavesOneWholeVersion) {
    WholeInstallWorld s;
    s.make_old_profile("p1");
    ASSERT_EQ(s.install("new-pack", "p1"), "ok");
    const auto whole_new = contents_at(s.workspace("p1"));
    ASSERT_EQ(s.install("old-pack", "p1"), "ok");
    const auto whole_old = contents_at(s.workspace("p1"));
    expect_whole_version(whole_old, "1", "the old version");
    const testing::KeptFolder start(s.dir.path());
    const int kills = testing::kill_at_every_file_step(
        s.dir.path(), [&] { (void)s.install("new-pack", "p1", OldFolder::kRemoveLater); },
        [&](const testing::KillPoint& point) {
            s.start_up();
            const auto now = contents_at(s.workspace("p1"));
            EXPECT_TRUE(now == whole_old || now == whole_new) << point.describe();
            EXPECT_EQ(contents_at(s.all_profiles()).size(), now.size() + 2) << point.describe();
            start.put_back();
        });
    EXPECT_GT(kills, 0);
}

// Killed before each file step of an install into a new profile, and inside each of its writes and
// removals, the profile is missing or whole, so never ready without every part.
TEST(PackInstallWhole, AKilledInstallIntoANewProfileLeavesItMissingOrWhole) {
    WholeInstallWorld s;
    ASSERT_EQ(s.install("new-pack", "whole"), "ok");
    const auto whole = contents_at(s.workspace("whole"));
    const testing::KeptFolder start(s.dir.path());
    const int kills = testing::kill_at_every_file_step(
        s.dir.path(), [&] { (void)s.install("new-pack", "p1"); },
        [&](const testing::KillPoint& point) {
            s.start_up();
            if (fs::exists(s.workspace("p1"))) {
                EXPECT_EQ(contents_at(s.workspace("p1")), whole) << point.describe();
                auto has_bepinex = valheim_profile_has_bepinex(s.profiles(), "p1");
                ASSERT_TRUE(has_bepinex) << point.describe();
                EXPECT_TRUE(*has_bepinex) << point.describe();
            }
            EXPECT_EQ(contents_at(s.all_profiles()).size(), contents_at(s.profiles()).size() + 1) << point.describe();
            start.put_back();
        });
    EXPECT_GT(kills, 0);
}

}  // namespace
}  // namespace tallowbox::valheim
