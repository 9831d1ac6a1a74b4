/*
 * Covers Steam discovery from registry values and environment variables, together with the helpers
 * around it: manifests and library lists, size-limited text reading, the way back from an install
 * folder to its library, removal of duplicates and launch arguments. Tests that need a machine
 * create a SteamFixture, fill its registry and environment and write VDF files below its temporary
 * folder. The functions under test are not handed the fixture, so it must exist before they are
 * called and outlive the calls.
 */
#include <gtest/gtest.h>

#include "discovery/inspection_text.h"
#include "discovery/install_candidate.h"
#include "discovery/steam.h"
#include "discovery/steam_client.h"
#include "platform/services.h"
#include "support/fake_machine.h"
#include "support/temp_dir.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;
using platform::RegistryHive;

// Tests create this as a local object instead of using TEST_F, so the fake machine lasts exactly
// as long as the test body. The two static writers need no machine and work on whatever folder
// they are given.
struct SteamFixture : testing::FakeMachine {
    void name_root(RegistryHive hive, const std::string& key, const std::string& value, const fs::path& root) {
        registry.set(hive, key, value, root.string());
    }
    // The folder name goes into the quoted text unescaped, so it must hold no quote or backslash.
    // The app id is fixed, so a library can have only one manifest from here.
    static void write_manifest(const fs::path& library, const std::string& install_dir) {
        testing::write_file(library / "steamapps/appmanifest_892970.acf",
                            "\"AppState\"\n{\n\t\"appid\"\t\t\"892970\"\n\t\"installdir\"\t\t\"" + install_dir +
                                "\"\n\t\"buildid\"\t\t\"1234\"\n}\n");
    }
    // Writes one block per library, keyed by its index: two libraries give the keys 0 and 1. Paths
    // are not escaped, which suits the slash-separated paths used here.
    static void write_libraries(const fs::path& root, const std::vector<fs::path>& libraries) {
        std::string text = "\"libraryfolders\"\n{\n";
        for (std::size_t i = 0; i < libraries.size(); ++i) {
            text += "\t\"" + std::to_string(i) + "\"\n\t{\n\t\t\"path\"\t\t\"" + libraries[i].string() + "\"\n\t}\n";
        }
        testing::write_file(root / "steamapps/libraryfolders.vdf", text + "}\n");
    }
};

TEST(SteamRegistryRoots, ReadsBothValuesOfEachKeyInOrder) {
    SteamFixture f;
    f.name_root(RegistryHive::kLocalMachine, "SOFTWARE\\WOW6432Node\\Valve\\Steam", "InstallPath", "/wow");
    f.name_root(RegistryHive::kLocalMachine, "SOFTWARE\\Valve\\Steam", "InstallPath", "/hklm");
    f.name_root(RegistryHive::kCurrentUser, "Software\\Valve\\Steam", "InstallPath", "/hkcu-install");
    f.name_root(RegistryHive::kCurrentUser, "Software\\Valve\\Steam", "SteamPath", "/hkcu");
    f.name_root(RegistryHive::kLocalMachine, "SOFTWARE\\Valve\\Steam", "SteamPath", "/hkcu");
    // The values were set in another order, so this order comes from the function: current user
    // before local machine, SteamPath before InstallPath, and the WOW6432Node key last. The path
    // /hkcu stays in twice because duplicates are not removed at this stage.
    EXPECT_EQ(steam_registry_roots(), (std::vector<fs::path>{"/hkcu", "/hkcu-install", "/hkcu", "/hklm", "/wow"}));
}

TEST(SteamRoots, DeduplicateByLowerCasedDisplayTextButNotBySeparators) {
    SteamFixture f;
    f.name_root(RegistryHive::kLocalMachine, "SOFTWARE\\Valve\\Steam", "InstallPath", "/opt/Steam");
    f.name_root(RegistryHive::kLocalMachine, "SOFTWARE\\WOW6432Node\\Valve\\Steam", "InstallPath", "/OPT/steam");
    f.name_root(RegistryHive::kLocalMachine, "SOFTWARE\\WOW6432Node\\Valve\\Steam", "SteamPath", "/opt//Steam");
    f.env.values["ProgramFiles(x86)"] = "/opt";
    f.env.values["ProgramFiles"] = "/pf";
    // Five roots go in and three come out. Lower-cased, /opt/Steam, /OPT/steam and the
    // environment's /opt/Steam are one text, while the doubled slash makes another. Since fs::path
    // compares element by element and sees both spellings as equal, it is the number of entries
    // that shows both were kept.
    EXPECT_EQ(steam_roots(), (std::vector<fs::path>{"/opt//Steam", "/opt/Steam", "/pf/Steam"}));
}

TEST(SteamRoots, EnvironmentValuesThatAreNotUnicodeAddNoRoot) {
    SteamFixture f;
    // The byte 0xFF cannot occur in UTF-8. Only this variable's root is dropped; the next variable
    // still gives its own.
    f.env.values["ProgramFiles(x86)"] = "/bad\xff";
    f.env.values["ProgramFiles"] = "/pf";
    EXPECT_EQ(steam_roots(), (std::vector<fs::path>{"/pf/Steam"}));
}

TEST(FindSteamClient, PassesOverAFolderNamedSteamExe) {
    SteamFixture f;
    fs::create_directories(f.dir / "first/steam.exe");
    testing::write_file(f.dir / "second/steam.exe", "MZ");
    // SteamPath is asked before InstallPath, so the folder named steam.exe is met first and the
    // search has to carry on to the second root.
    f.name_root(RegistryHive::kCurrentUser, "Software\\Valve\\Steam", "SteamPath", f.dir / "first");
    f.name_root(RegistryHive::kCurrentUser, "Software\\Valve\\Steam", "InstallPath", f.dir / "second");
    EXPECT_EQ(find_steam_client().value(), (SteamClient{f.dir / "second/steam.exe", {}}));
}

TEST(DiscoverSteamLibraries, RootFirstThenItsListedLibraries) {
    SteamFixture f;
    fs::path root = f.dir / "Steam";
    fs::path library = f.dir / "SteamLibrary";
    f.name_root(RegistryHive::kCurrentUser, "Software\\Valve\\Steam", "SteamPath", root);
    SteamFixture::write_manifest(root, "Valheim");
    SteamFixture::write_manifest(library, "Valheim Dedicated");
    // The list names the root itself, so its game comes out a second time under the metadata
    // label; discover_steam_libraries keeps both. The Empty library has no manifest and adds
    // nothing.
    SteamFixture::write_libraries(root, {root, library, f.dir / "Empty"});
    auto found = discover_steam_libraries("892970");
    EXPECT_EQ(found, (std::vector<SteamAppCandidate>{
                         {root / "steamapps/common/Valheim", "steam-registry"},
                         {root / "steamapps/common/Valheim", "steam-library-metadata"},
                         {library / "steamapps/common/Valheim Dedicated", "steam-library-metadata"},
                     }));
}

TEST(DiscoverSteamLibraries, EnvironmentRootsAreLabelledRegistryToo) {
    SteamFixture f;
    f.env.values["ProgramFiles(x86)"] = f.dir.path().string();
    SteamFixture::write_manifest(f.dir / "Steam", "Valheim");
    // No libraryfolders.vdf was written, so the root's own manifest is the only source and gives a
    // single entry.
    EXPECT_EQ(discover_steam_libraries("892970"),
              (std::vector<SteamAppCandidate>{{f.dir / "Steam/steamapps/common/Valheim", "steam-registry"}}));
}

TEST(DiscoverSteamLibraries, NoSteamAtAllFindsNothing) {
    SteamFixture f;
    EXPECT_TRUE(discover_steam_libraries("892970").empty());
    EXPECT_EQ(find_steam_client().error(), SteamClientMissing::kNoSteam);
}

TEST(ReadAppmanifestInstall, ReadsManifestsUpToTheInspectionLimit) {
    SteamFixture f;
    std::string head = "\"installdir\" \"Valheim\"\n";
    for (std::uint64_t size : {kInspectionTextLimit, kInspectionTextLimit + 1}) {
        // Padding with spaces brings the file to exactly the wanted size without touching its one
        // meaningful line. A file of the limit's size is read, and one byte more makes the whole
        // file count for nothing.
        testing::write_file(f.dir / "steamapps/appmanifest_892970.acf", head + std::string(size - head.size(), ' '));
        std::vector<SteamAppCandidate> out;
        read_appmanifest_install(f.dir.path(), "892970", out, "label");
        EXPECT_EQ(out.size(), size == kInspectionTextLimit ? 1u : 0u) << size;
    }
    // The installdir line is still intact, but one invalid byte after it is enough to refuse the
    // file.
    testing::write_file(f.dir / "steamapps/appmanifest_892970.acf", head + "\xff");
    std::vector<SteamAppCandidate> out;
    read_appmanifest_install(f.dir.path(), "892970", out, "label");
    EXPECT_TRUE(out.empty());
}

TEST(ReadTextLimited, ReportsWhyAFileCannotBeRead) {
    testing::TempDir dir;
    testing::write_file(dir / "ok.txt", "892970\n");
    testing::write_file(dir / "big.txt", std::string(kInspectionTextLimit + 1, 'a'));
    testing::write_file(dir / "latin1.txt", "caf\xe9");
    EXPECT_EQ(*read_text_limited(dir / "ok.txt"), "892970\n");
    auto big = read_text_limited(dir / "big.txt");
    ASSERT_FALSE(big.ok());
    EXPECT_EQ(big.error().message(), "file exceeds inspection limit");
    // The error carries its own message and still compares equal to a standard condition, so a
    // caller can test for it without knowing the specific code.
    EXPECT_EQ(big.error(), std::errc::invalid_argument);
    EXPECT_EQ(read_text_limited(dir / "latin1.txt").error(), InspectionTextError::kNotUtf8);
    EXPECT_EQ(read_text_limited(dir / "missing.txt").error(), std::errc::no_such_file_or_directory);
}

TEST(SteamappsRootOfInstall, NeedsCommonThenSteamappsIgnoringAsciiCase) {
    // Case is ignored only for the comparison: the answer keeps the spelling of the path it was
    // given.
    EXPECT_EQ(steamapps_root_of_install("/d/Lib/SteamApps/Common/Valheim"), fs::path("/d/Lib/SteamApps"));
    EXPECT_EQ(steamapps_root_of_install("/d/Lib/steamapps/common/Valheim/"), fs::path("/d/Lib/steamapps"));
    EXPECT_EQ(steamapps_root_of_install("/d/Games/Valheim"), std::nullopt);
    // The parent is named common, but no steamapps folder stands above it.
    EXPECT_EQ(steamapps_root_of_install("common/Valheim"), std::nullopt);
    EXPECT_EQ(steamapps_root_of_install("/"), std::nullopt);
}

TEST(AppmanifestPath, IsTheManifestFileOfTheInstallsLibrary) {
    testing::TempDir dir;
    fs::path install = dir / "steamapps/common/Valheim";
    EXPECT_EQ(appmanifest_path(install, "892970"), std::nullopt);
    // A folder bearing the manifest's name must not pass for a manifest.
    fs::create_directories(dir / "steamapps/appmanifest_233860.acf");
    EXPECT_EQ(appmanifest_path(install, "233860"), std::nullopt);
    SteamFixture::write_manifest(dir.path(), "Valheim");
    EXPECT_EQ(appmanifest_path(install, "892970"), dir / "steamapps/appmanifest_892970.acf");
}

// This is narrower than steam_roots, which takes a root from ProgramFiles as well.
TEST(DefaultSteamGamePath, UsesProgramFilesX86Only) {
    SteamFixture f;
    f.env.values["ProgramFiles"] = "/pf";
    EXPECT_EQ(default_steam_game_path("Valheim"), std::nullopt);
    f.env.values["ProgramFiles(x86)"] = "/pf86";
    EXPECT_EQ(default_steam_game_path("Valheim"), fs::path("/pf86/Steam/steamapps/common/Valheim"));
}

TEST(DedupeInstallCandidates, FirstSpellingWinsAndOrderIsKept) {
    std::vector<InstallCandidate> candidates{
        {"/lib/steamapps/common/Kenshi", InstallationSource::kSteam, "steam-registry"},
        {"/GOG/Kenshi", InstallationSource::kGog, "gog-registry"},
        {"/LIB/SteamApps/Common/KENSHI", InstallationSource::kGog, "gog-registry"},
        {"/lib//steamapps/common/Kenshi", InstallationSource::kSteam, "conventional-path-fallback"},
    };
    // Only the path decides, compared without regard to case. The third entry goes although its
    // source is GOG and the first one's is Steam; the fourth stays because its doubled slash makes
    // it a different text. Four entries become three.
    dedupe_install_candidates(candidates);
    EXPECT_EQ(candidates,
              (std::vector<InstallCandidate>{
                  {"/lib/steamapps/common/Kenshi", InstallationSource::kSteam, "steam-registry"},
                  {"/GOG/Kenshi", InstallationSource::kGog, "gog-registry"},
                  {"/lib//steamapps/common/Kenshi", InstallationSource::kSteam, "conventional-path-fallback"},
              }));
}

TEST(SteamLaunchArgs, AppLaunchThenAppIdThenExtras) {
    EXPECT_EQ(steam_launch_args("892970", {}), (std::vector<std::string>{"-applaunch", "892970"}));
    EXPECT_EQ(steam_launch_args("233860", {"--norekenshi"}),
              (std::vector<std::string>{"-applaunch", "233860", "--norekenshi"}));
}

}  // namespace
}  // namespace tallowbox
