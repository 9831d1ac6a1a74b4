/*
 * Checks how Valheim installations are found on a made-up machine whose registry, environment and
 * folders are filled in by each test. Steam's root leads to its manifest and library list, these
 * lead to candidate folders, and each candidate is then inspected, sorted by verdict and reported
 * with the method that found it. The tests cover duplicates, missing targets, order and failed
 * inspections. A test has to finish its setup before it calls found(), because discovery reads
 * that state during the call.
 */
#include <gtest/gtest.h>

#include "core/files/fs_error.h"
#include "valheim/discovery/valheim_discovery.h"
#include "platform/services.h"
#include "support/linux_steam.h"
#include "support/log_capture.h"
#include "support/fake_machine.h"
#include "support/temp_dir.h"
#include "support/valheim_install.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;
using platform::RegistryHive;

// Adds Steam's metadata to the fake machine. The helpers write just the keys a test needs, not
// complete Steam files, and none of them creates the game folder itself.
struct DiscoveryFixture : testing::FakeMachine {
    fs::path profiles = dir / "profiles";

    void steam_root(const fs::path& root) {
        registry.set(RegistryHive::kCurrentUser, "Software\\Valve\\Steam", "SteamPath", root.string());
    }
    // The value of installdir is a folder name under steamapps/common of the same library, not a
    // full path.
    static void manifest(const fs::path& library, const std::string& install_dir) {
        testing::write_file(library / "steamapps/appmanifest_892970.acf", "\"installdir\" \"" + install_dir + "\"\n");
    }
    // Writes the paths in the given order, which the ordering test relies on, and replaces the
    // whole list on a second call.
    static void libraries(const fs::path& root, const std::vector<fs::path>& paths) {
        std::string text;
        for (auto& path : paths) text += "\"path\" \"" + path.string() + "\"\n";
        testing::write_file(root / "steamapps/libraryfolders.vdf", text);
    }
    // Reduces each inspection to its path and discovery method, in the order discovery returned
    // them, so one comparison covers content, order and duplicates.
    std::vector<std::pair<std::string, std::string>> found() {
        std::vector<std::pair<std::string, std::string>> out;
        for (auto& inspection : discover_valheim_installations(profiles)) {
            out.emplace_back(inspection.installation.path, inspection.installation.discovery_method);
        }
        return out;
    }
};

using Found = std::vector<std::pair<std::string, std::string>>;

// The root is reached twice, through the registry and through its own library list. The first way
// wins, so its method stays steam-registry, while the second library is reported as
// steam-library-metadata.
TEST(DiscoverValheimInstallations, RootListedInItsOwnLibrariesIsFoundOnce) {
    DiscoveryFixture f;
    fs::path root = f.dir / "Steam";
    f.steam_root(root);
    DiscoveryFixture::manifest(root, "Valheim");
    DiscoveryFixture::libraries(root, {root, f.dir / "SteamLibrary"});
    DiscoveryFixture::manifest(f.dir / "SteamLibrary", "Valheim");
    testing::make_valheim_markers(root / "steamapps/common/Valheim");
    testing::make_valheim_markers(f.dir / "SteamLibrary/steamapps/common/Valheim");
    EXPECT_EQ(f.found(),
              (Found{{(root / "steamapps/common/Valheim").string(), "steam-registry"},
                     {(f.dir / "SteamLibrary/steamapps/common/Valheim").string(), "steam-library-metadata"}}));
}

TEST(DiscoverValheimInstallations, ConventionalFolderAndMissingManifestTargets) {
    DiscoveryFixture f;
    fs::path root = f.dir / "Steam";
    f.steam_root(root);
    // The manifest names a folder that is never made. Such a candidate is dropped without a
    // warning, as the exact log list below shows, and the fallback folder is still found.
    DiscoveryFixture::manifest(root, "Gone");
    f.env.values["ProgramFiles(x86)"] = (f.dir / "pf86").string();
    fs::path fallback = f.dir / "pf86/Steam/steamapps/common/Valheim";
    testing::make_valheim_markers(fallback);
    testing::LogCapture logs;
    EXPECT_EQ(f.found(), (Found{{fallback.string(), "conventional-path-fallback"}}));
    EXPECT_EQ(logs.records(),
              (std::vector<std::string>{
                  "[tallowbox_desktop::valheim][INFO] Valheim discovery started",
                  "[tallowbox_desktop::valheim][INFO] Valheim discovery completed with 1 candidate(s)"}));
}

// The libraries are listed as invalid, incomplete, valid-a, valid-b and come back as valid-a,
// valid-b, incomplete, invalid. Verdict decides first, and the two valid ones keep their listed
// order.
TEST(DiscoverValheimInstallations, ValidFirstOtherwiseDiscoveryOrder) {
    DiscoveryFixture f;
    fs::path root = f.dir / "Steam";
    f.steam_root(root);
    std::vector<fs::path> libraries;
    const std::pair<const char*, std::vector<std::string_view>> layouts[] = {
        {"invalid", {"UnityPlayer.dll"}},
        {"incomplete", {"valheim.exe"}},
        {"valid-a", {"valheim.exe", "valheim_Data", "UnityPlayer.dll", "MonoBleedingEdge"}},
        {"valid-b", {"valheim.exe", "valheim_Data", "UnityPlayer.dll", "MonoBleedingEdge"}},
    };
    for (auto& [name, markers] : layouts) {
        fs::path library = f.dir / name;
        libraries.push_back(library);
        DiscoveryFixture::manifest(library, "Valheim");
        // Makes one marker per call, since a vector cannot be passed where a braced list is
        // expected; the calls add up in the same folder.
        for (auto marker : markers) testing::make_valheim_markers(library / "steamapps/common/Valheim", {marker});
    }
    DiscoveryFixture::libraries(root, libraries);
    std::vector<std::string> order;
    // Three steps up from library/steamapps/common/Valheim is the library folder, whose name
    // identifies the layout.
    for (auto& [path, method] : f.found())
        order.push_back(fs::path(path).parent_path().parent_path().parent_path().filename());
    EXPECT_EQ(order, (std::vector<std::string>{"valid-a", "valid-b", "incomplete", "invalid"}));
}

TEST(DiscoverValheimInstallations, FailedInspectionsAreLoggedAndLeftOut) {
    DiscoveryFixture f;
    auto steam = testing::make_linux_steam(f.dir / "home");
    testing::use_linux_steam(f.env, steam);
    fs::path game = testing::install_steam_app(steam.root, "892970", "Valheim");
    testing::make_valheim_markers(game);
    fs::create_directories(game / "BepInEx/plugins");
    // The markers are complete, so it is the plugin folder that fails the inspection. The fault
    // has to stay in scope while found() runs.
    ScopedFsFault fault(FsStep::kList, game / "BepInEx/plugins", std::errc::permission_denied);
    testing::LogCapture logs;
    EXPECT_TRUE(f.found().empty());
    // One failure leaves two warnings, a general one and then the one for the candidate. The run
    // still completes and counts 0, because it counts what is returned and not what was tried.
    EXPECT_EQ(logs.records(),
              (std::vector<std::string>{
                  "[tallowbox_desktop::valheim][INFO] Valheim discovery started",
                  "[tallowbox_desktop][WARN] Local operation failed: PERMISSION_FAILURE",
                  "[tallowbox_desktop::valheim][WARN] Valheim candidate inspection failed: PERMISSION_FAILURE",
                  "[tallowbox_desktop::valheim][INFO] Valheim discovery completed with 0 candidate(s)"}));
}

// Windows paths ignore case, so Steam and STEAM are one place and the first candidate is kept. No
// game folder is made: gathering works from the metadata, before any inspection.
TEST(DiscoverValheimInstallations, CandidatesDifferingOnlyInCaseAreOne) {
    DiscoveryFixture f;
    fs::path root = f.dir / "Steam";
    f.steam_root(root);
    DiscoveryFixture::manifest(root, "Valheim");
    DiscoveryFixture::libraries(root, {f.dir / "STEAM"});
    DiscoveryFixture::manifest(f.dir / "STEAM", "Valheim");
    auto candidates = gather_valheim_candidates();
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(candidates[0].discovery_method, "steam-registry");
    EXPECT_EQ(candidates[0].source, InstallationSource::kSteam);
}

}  // namespace
}  // namespace tallowbox
