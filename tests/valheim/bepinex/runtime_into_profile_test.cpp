#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/files/disk_full.h"
#include "core/files/fs_error.h"
#include "support/once_at_step.h"
#include "support/temp_dir.h"
#include "valheim/bepinex/bepinex_runtime.h"

namespace tallowbox::valheim {
namespace {

namespace fs = std::filesystem;
using Contents = std::map<std::string, std::string>;

// A profile that has its plugins, configuration and a patcher of the player's own but no runtime (a
// core cut short by an earlier version), and a package whose patchers BepInEx loads beside the
// player's.
struct RuntimeCopy {
    testing::TempDir dir;
    fs::path package = dir / "package";
    fs::path profiles = dir / "profiles";
    fs::path workspace = profiles / "p1";

    RuntimeCopy() {
        testing::write_file(package / "BepInEx/core/BepInEx.Preloader.dll", "preloader");
        testing::write_file(package / "BepInEx/core/BepInEx.dll", "bepinex");
        testing::write_file(package / "BepInEx/core/0Harmony.dll", "harmony");
        testing::write_file(package / "BepInEx/core/LogOutput.log", "not copied");
        testing::write_file(package / "BepInEx/patchers/P.dll", "release patcher");
        testing::write_file(workspace / "BepInEx/core/BepInEx.dll", "cut");
        testing::write_file(workspace / "BepInEx/patchers/Mine.dll", "the player's patcher");
        testing::write_file(workspace / "BepInEx/plugins/Mod/mod.dll", "mod");
        testing::write_file(workspace / "BepInEx/config/mod.cfg", "value = 1");
    }

    Result<void> install() const {
        return install_bepinex_runtime(workspace, [&]() -> Result<fs::path> { return package; });
    }
};

// A full disk at each file step of the copy into the profile, one step after another (each kind of
// step failing from its first, then its second... until the copy goes through): every failure says
// the disk is full and leaves the profile exactly as it was, with nothing beside it. The copy that
// goes through brings the release's core and adds its patcher to the player's, whose own stays; what
// was staged was waited for on the disk, file by file, before it took its name.
TEST(RuntimeIntoProfile, AFullDiskAtAnyStepLeavesTheProfileAsItWasAndTheCopyKeepsThePlayersPatcher) {
    struct Step {
        FsStep step;
        const char* what;
    };
    const Step steps[] = {{FsStep::kCreateDir, "making a folder"},
                          {FsStep::kCopy, "copying a file"},
                          {FsStep::kStartWriteBack, "setting a file on its way to the disk"},
                          {FsStep::kSync, "waiting for a file on the disk"},
                          {FsStep::kRename, "renaming"}};
    std::map<FsStep, int> failures;
    for (const auto& s : steps) {
        RuntimeCopy copy;
        const Contents before = testing::contents_at(copy.profiles);
        for (int passes = 0;; ++passes) {
            ASSERT_LT(passes, 100) << s.what << ": the copy never came to its end";
            ScopedFsFault full(s.step, copy.profiles, std::errc::no_space_on_device, passes);
            auto installed = copy.install();
            if (installed) break;
            ++failures[s.step];
            const std::string at = std::string(s.what) + ", after " + std::to_string(passes);
            EXPECT_EQ(installed.error().code, "PROFILE_WRITE") << at;
            EXPECT_TRUE(installed.error().message.ends_with(" " + no_space_left(copy.workspace)))
                << at << ": " << installed.error().message;
            EXPECT_EQ(testing::contents_at(copy.profiles), before) << at;
        }
        const Contents runtime = testing::contents_at(copy.workspace / "BepInEx");
        const Contents expected{
            {"config", "<folder>"},
            {"config/mod.cfg", "value = 1"},
            {"core", "<folder>"},
            {"core/0Harmony.dll", "harmony"},
            {"core/BepInEx.Preloader.dll", "preloader"},
            {"core/BepInEx.dll", "bepinex"},
            {"patchers", "<folder>"},
            {"patchers/Mine.dll", "the player's patcher"},
            {"patchers/P.dll", "release patcher"},
            {"plugins", "<folder>"},
            {"plugins/Mod", "<folder>"},
            {"plugins/Mod/mod.dll", "mod"},
        };
        EXPECT_EQ(runtime, expected) << s.what;
        EXPECT_EQ(testing::names_in(copy.profiles), std::vector<std::string>{"p1"}) << s.what;
    }
    for (const auto& s : steps) EXPECT_GT(failures[s.step], 0) << s.what;
    // A wait of its own for each file staged (the player's patcher and the release's, then the
    // three of the core), and none for what else the drive holds.
    EXPECT_EQ(failures[FsStep::kSync], 5);
}

// What another program (a player's file manager, an editor) does in the profile's BepInEx folder
// while its runtime goes in: done at the first rename that changes that folder rather than the copy's
// own private folder, when everything new is staged and before anything takes its place.
void change_the_players_files(const fs::path& b) {
    testing::write_file(b / "plugins/Later/later.dll", "a plugin copied in meanwhile");
    testing::write_file(b / "patchers/Later.dll", "a patcher copied in meanwhile");
    testing::write_file(b / "config/later.cfg", "added = 1");
    testing::save_by_rename(b / "config/mod.cfg", "value = 2");
    std::ofstream(b / "plugins/Mod/mod.dll", std::ios::app) << " patched in place";
}

// Files that arrive in the profile's BepInEx folder between the staging of the runtime and its
// swaps (a new plugin folder and patcher, a new configuration file, one saved over by a rename, a
// plugin written in place) are all there after, beside the whole runtime, and nothing of the copy
// is left.
TEST(RuntimeIntoProfile, FilesThatArriveWhileTheRuntimeGoesInAreKept) {
    RuntimeCopy copy;
    {
        const auto bepinex = copy.workspace / "BepInEx";
        testing::OnceAtStep meanwhile(
            [&](FsStep step, const fs::path& path) { return testing::renames_in_the_open(bepinex, step, path); },
            [&] { change_the_players_files(bepinex); });
        ASSERT_TRUE(copy.install().ok());
        ASSERT_TRUE(meanwhile.done());
    }
    const Contents expected{
        {"config", "<folder>"},
        {"config/later.cfg", "added = 1"},
        {"config/mod.cfg", "value = 2"},
        {"core", "<folder>"},
        {"core/0Harmony.dll", "harmony"},
        {"core/BepInEx.Preloader.dll", "preloader"},
        {"core/BepInEx.dll", "bepinex"},
        {"patchers", "<folder>"},
        {"patchers/Later.dll", "a patcher copied in meanwhile"},
        {"patchers/Mine.dll", "the player's patcher"},
        {"patchers/P.dll", "release patcher"},
        {"plugins", "<folder>"},
        {"plugins/Later", "<folder>"},
        {"plugins/Later/later.dll", "a plugin copied in meanwhile"},
        {"plugins/Mod", "<folder>"},
        {"plugins/Mod/mod.dll", "mod patched in place"},
    };
    EXPECT_EQ(testing::contents_at(copy.workspace / "BepInEx"), expected);
    EXPECT_EQ(testing::names_in(copy.profiles), std::vector<std::string>{"p1"});
}

}  // namespace
}  // namespace tallowbox::valheim
