#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>

#include "app/app_storage.h"
#include "support/allocation_count.h"
#include "support/temp_dir.h"
#include "support/test_assemblies.h"
#include "valheim/packs/pack_fixture.h"
#include "valheim/packs/pack_install.h"
#include "valheim/packs/pack_manifest.h"

namespace tallowbox::valheim {
namespace {

namespace fs = std::filesystem;

struct Install {
    testing::TempDir dir;
    std::unique_ptr<AppStorage> storage = make_app_storage(dir / "data");
    fs::path workspace = storage->valheim.profiles_dir / "p1";

    void import_pack(const testing_packs::SourceOptions& options = {}) {
        testing_packs::make_library_pack(storage->valheim.packs_dir / "my-pack", options);
    }
    Result<ValheimPackInstallResult> install() {
        return install_pack_into_profile(storage->valheim.packs_dir, storage->valheim.profiles_dir, "my-pack", "p1");
    }
    std::string profile_config(const char* name) const {
        return testing::read_file_text(workspace / "BepInEx/config" / name);
    }
};

TEST(PackInstall, FirstInstallBuildsTheWorkspace) {
    Install i;
    i.import_pack();
    testing::write_file(i.storage->valheim.packs_dir / "my-pack/profile-art.png", "art");
    auto result = i.install();
    ASSERT_TRUE(result.ok()) << result.error().message;
    EXPECT_EQ(result->profile_id, "p1");
    EXPECT_EQ(result->pack_id, "my-pack");
    EXPECT_EQ(result->workspace_path, i.workspace.string());
    EXPECT_EQ(result->plugin_count, 2u);
    EXPECT_EQ(result->config_files, (std::vector<std::string>{"A.cfg", "b.cfg"}));
    EXPECT_TRUE(result->conflicts.empty());
    EXPECT_TRUE(fs::is_regular_file(i.workspace / "BepInEx/core/BepInEx.Preloader.dll"));
    EXPECT_TRUE(fs::is_regular_file(i.workspace / "BepInEx/plugins/zeta/zeta.dll"));
    EXPECT_EQ(i.profile_config("b.cfg"), "value = 1");
    EXPECT_EQ(testing::read_file_text(i.workspace / "pack-baseline/config/b.cfg"), "value = 1");
    // A file in sub-folders arrives at the same relative path, and its baseline beside the others.
    EXPECT_EQ(i.profile_config(testing_packs::kNestedConfig), R"({"spider": 1})");
    EXPECT_EQ(testing::read_file_text(i.workspace / "pack-baseline/config" / testing_packs::kNestedConfig),
              R"({"spider": 1})");
    EXPECT_EQ(testing::read_file_text(i.workspace / "profile-art.png"), "art");
}

TEST(PackInstall, APackDescribedBeforeItsAssembliesWereReadLearnsItsPluginsOnInstall) {
    Install i;
    i.import_pack();
    const auto pack = i.storage->valheim.packs_dir / "my-pack";
    const auto before = read_pack_manifest(pack / kPackManifestFileName);
    ASSERT_TRUE(before.ok());
    ASSERT_FALSE(before->mods[1].plugins);
    testing::write_file(pack / "plugins/zeta/zeta.dll", testing::read_file_text(testing::test_assembly("TwoPlugins")));

    auto result = i.install();
    ASSERT_TRUE(result.ok()) << result.error().message;
    const auto after = read_pack_manifest(pack / kPackManifestFileName);
    ASSERT_TRUE(after.ok());
    auto expected = *before;
    expected.mods[0].plugins = std::vector<PackPlugin>{};  // its .dll is no .NET assembly
    expected.mods[1].plugins = {{"com.example.trashitems", "Trash Items Mod", "1.2.10"},
                                {"com.example.trashitems.extras", "Trash Extras", "0.3.0"}};
    EXPECT_EQ(*after, expected);

    // Unchanged, the manifest is left as it is.
    const auto written = fs::last_write_time(pack / kPackManifestFileName);
    fs::last_write_time(pack / kPackManifestFileName, written - std::chrono::hours(1));
    ASSERT_TRUE(i.install().ok());
    EXPECT_EQ(fs::last_write_time(pack / kPackManifestFileName), written - std::chrono::hours(1));
}

TEST(PackInstall, AnUpdateMergesConfigurationAndReplacesPlugins) {
    using testing_packs::kNestedConfig;
    Install i;
    i.import_pack({.config_text = "v1", .nested_text = "spider v1"});
    ASSERT_TRUE(i.install().ok());
    testing::write_file(i.workspace / "BepInEx/config/b.cfg", "profile edit");
    testing::write_file(i.workspace / "BepInEx/config" / kNestedConfig, "spider edit");
    testing::write_file(i.workspace / "BepInEx/plugins/Mine/mine.dll", "mine");
    testing::write_file(i.workspace / "BepInEx/LogOutput.log", "log");
    testing::write_file(i.workspace / "profile-art.png", "own art");

    // A newer version that leaves the nested file as it was keeps the player's edit of it quietly.
    i.import_pack({.config_text = "v2", .nested_text = "spider v1"});
    auto unchanged = i.install();
    ASSERT_TRUE(unchanged.ok());
    ASSERT_EQ(unchanged->conflicts.size(), 1u);
    EXPECT_EQ(i.profile_config(kNestedConfig), "spider edit");

    // One that changes it too keeps the edit and names the file by its path below the config folder.
    i.import_pack({.config_text = "v3", .nested_text = "spider v3"});
    auto result = i.install();
    ASSERT_TRUE(result.ok());
    ASSERT_EQ(result->conflicts.size(), 2u);
    std::vector<std::string> conflicting{result->conflicts[0].file_name, result->conflicts[1].file_name};
    std::sort(conflicting.begin(), conflicting.end());
    EXPECT_EQ(conflicting, (std::vector<std::string>{kNestedConfig, "b.cfg"}));
    EXPECT_EQ(result->conflicts[0].kind, "pack-update");
    EXPECT_EQ(i.profile_config("b.cfg"), "profile edit");
    EXPECT_EQ(i.profile_config(kNestedConfig), "spider edit");
    EXPECT_EQ(testing::read_file_text(i.workspace / "pack-baseline/config/b.cfg"), "v3");
    EXPECT_EQ(testing::read_file_text(i.workspace / "pack-baseline/config" / kNestedConfig), "spider v3");
    EXPECT_FALSE(fs::exists(i.workspace / "BepInEx/plugins/Mine"));
    EXPECT_TRUE(fs::exists(i.workspace / "BepInEx/LogOutput.log"));
    EXPECT_EQ(testing::read_file_text(i.workspace / "profile-art.png"), "own art");

    auto again = i.install();
    ASSERT_TRUE(again.ok());
    EXPECT_TRUE(again->conflicts.empty());
}

// Everything of a file that an install could change: its bytes, when it was written, and which file
// it is.
struct FileState {
    std::string bytes;
    fs::file_time_type written;
    ino_t inode;
    bool operator==(const FileState&) const = default;
};

std::map<std::string, FileState> file_states(const fs::path& folder) {
    std::map<std::string, FileState> states;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        struct stat info {};
        ::stat(entry.path().c_str(), &info);
        states[entry.path().lexically_relative(folder).string()] = {testing::read_file_text(entry.path()),
                                                                    entry.last_write_time(), info.st_ino};
    }
    return states;
}

TEST(PackInstall, InstallingTheSameVersionAgainChangesNoConfigurationFile) {
    Install i;
    i.import_pack();
    ASSERT_TRUE(i.install().ok());
    // Both as the pack left them and as the player edited them.
    testing::write_file(i.workspace / "BepInEx/config/A.cfg", "a = edited");
    testing::write_file(i.workspace / "BepInEx/config/MonsterLabZ/own.json", "the player's own");
    const auto config = file_states(i.workspace / "BepInEx/config");
    const auto baseline = file_states(i.workspace / "pack-baseline/config");
    ASSERT_EQ(config.size(), 4u);
    ASSERT_EQ(baseline.size(), 3u);

    auto again = i.install();
    ASSERT_TRUE(again.ok());
    EXPECT_TRUE(again->conflicts.empty());
    EXPECT_EQ(file_states(i.workspace / "BepInEx/config"), config);
    EXPECT_EQ(file_states(i.workspace / "pack-baseline/config"), baseline);
}

// Some mods keep large data in their configuration folder: neither the first install nor the
// next one over it holds such a file in memory. The pack's one configuration file is merged on
// the installing thread, the one whose allocations are counted.
TEST(PackInstall, ALargeConfigurationFileCostsTheInstallNoMemoryOfItsSize) {
    constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
    constexpr std::uintmax_t kLarge = 24 * kMiB;
    Install i;
    i.import_pack({.plugins = false, .config = false});
    const auto large = i.storage->valheim.packs_dir / "my-pack/config/Big/Data/world.db";
    testing::write_file(large, "");
    fs::resize_file(large, kLarge);
    for (const char* what : {"first install", "installed again"}) {
        testing::AllocationCount allocated;
        auto installed = i.install();
        EXPECT_LE(allocated.bytes(), 2 * kMiB) << what;
        ASSERT_TRUE(installed.ok()) << what;
        EXPECT_EQ(fs::file_size(i.workspace / "BepInEx/config/Big/Data/world.db"), kLarge) << what;
    }
}

// A folder of the profile's configuration that leads elsewhere refuses the install, which leaves the
// profile and what the link leads to as they were.
TEST(PackInstall, AConfigurationFolderLinkedOutOfTheProfileIsRefused) {
    Install i;
    i.import_pack();
    testing::write_file(i.dir / "outside/BlackSpider/rrrmonsters.custom.BlackSpider.json", "elsewhere");
    fs::create_directories(i.workspace / "BepInEx/config");
    fs::create_directory_symlink(i.dir / "outside", i.workspace / "BepInEx/config/MonsterLabZ");
    const auto profiles = i.storage->valheim.profiles_dir.parent_path();
    const auto before = testing::contents_at(profiles);
    auto result = i.install();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code, "PROFILE_WRITE");
    EXPECT_EQ(result.error().message,
              "The profile's configuration folder holds a symbolic link out of it: MonsterLabZ. Remove the link, "
              "then try again.");
    EXPECT_EQ(testing::contents_at(profiles), before);
    EXPECT_EQ(testing::contents_at(i.dir / "outside"),
              (std::map<std::string, std::string>{{"BlackSpider", "<folder>"},
                                                  {"BlackSpider/rrrmonsters.custom.BlackSpider.json", "elsewhere"}}));
}

TEST(PackInstall, APackWithoutPluginsKeepsTheWorkspacePlugins) {
    Install i;
    i.import_pack({.plugins = false});
    testing::write_file(i.workspace / "BepInEx/plugins/Mine/mine.dll", "mine");
    ASSERT_TRUE(i.install().ok());
    EXPECT_TRUE(fs::exists(i.workspace / "BepInEx/plugins/Mine/mine.dll"));
}

TEST(PackInstall, IdsAreCheckedBeforeAnythingIsWritten) {
    Install i;
    i.import_pack();
    struct Case {
        const char* pack;
        const char* profile;
        const char* code;
    };
    const Case cases[] = {
        {"  ", "p1", "INVALID_PROFILE"},
        {"my-pack", "", "INVALID_PROFILE"},
        {"absent", "p1", "PACK_READ"},
        {"../packs/valheim/my-pack", "p1", "PACK_READ"},
        {"my-pack", "../escape", "INVALID_PROFILE"},
        {"my-pack", "..", "INVALID_PROFILE"},
    };
    for (const auto& c : cases) {
        auto result = install_pack_into_profile(i.storage->valheim.packs_dir, i.storage->valheim.profiles_dir, c.pack,
                                                c.profile);
        ASSERT_FALSE(result.ok()) << c.pack << " " << c.profile;
        EXPECT_EQ(result.error().code, c.code) << c.pack << " " << c.profile;
    }
    EXPECT_FALSE(fs::exists(i.storage->valheim.profiles_dir));
    EXPECT_FALSE(fs::exists(i.dir / "data/profiles/escape"));
    EXPECT_EQ(install_pack_into_profile(i.storage->valheim.packs_dir, i.storage->valheim.profiles_dir, " ", "p1")
                  .error()
                  .message,
              "A pack and profile are required to create an isolated workspace.");
}

}  // namespace
}  // namespace tallowbox::valheim
