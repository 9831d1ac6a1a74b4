/*
 * Builds Valheim folders in a temporary directory and checks what inspect_valheim_folder reports
 * about them: verdict, store, version signals, mods, configuration files, components and identity.
 * A folder that cannot be resolved, or a plugin or configuration folder that cannot be listed,
 * makes the whole inspection an error, while missing markers or modules become warnings in a
 * successful answer. Tests often change the same folder and inspect it again, so the order of
 * their steps matters. Read failures are injected with ScopedFsFault and last as long as that
 * object's scope.
 */
#include <gtest/gtest.h>

#include "core/files/fs_error.h"
#include "valheim/discovery/valheim_inspection.h"
#include "platform/services.h"
#include "support/fake_clock.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "support/valheim_install.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;
using testing::touch;

// Member order matters here: game and profiles are built from dir, and platform holds a pointer to
// clock, so the clock must be made before it and destroyed after it. The game folder is not
// created, which leaves each test to decide what is there.
struct InspectionFixture {
    testing::TempDir dir;
    fs::path game = dir / "Valheim";
    fs::path profiles = dir / "profiles";
    testing::FakeClock clock;
    platform::ScopedPlatform platform{platform::Services{.env = nullptr, .clock = &clock, .random = nullptr}};
    InspectionFixture() {
        // 5123 milliseconds after 18:04 gives 18:04:05.123, so the time check also sees that
        // seconds and milliseconds are carried over correctly.
        clock.time = std::chrono::sys_days{std::chrono::March / 1 / 2026} + std::chrono::hours{18} +
                     std::chrono::minutes{4} + std::chrono::milliseconds{5123};
    }

    // Inspects the fixture's own folder unless a path is given. The pointer is read during the
    // call, so a test's local path is enough.
    Result<ValheimInstallationInspection> inspect(InstallationSource source = InstallationSource::kManual,
                                                  const fs::path* path = nullptr) {
        return inspect_valheim_folder(path ? *path : game, source, "manual-selection", profiles);
    }
};

// Keeps just the kinds, for checks where the presence and order of signals matter and their values
// do not.
std::vector<std::string> kinds(const std::vector<VersionSignal>& signals) {
    std::vector<std::string> out;
    for (auto& s : signals) out.push_back(s.kind);
    return out;
}

TEST(InspectValheimFolder, MarkerVerdicts) {
    struct Case {
        std::initializer_list<std::string_view> markers;
        ValidationState state;
        std::vector<Diagnostic> warnings;
    };
    const Diagnostic incomplete{"INSTALLATION_INCOMPLETE", DiagnosticSeverity::kWarning,
                                "The folder resembles Valheim but required installation markers are missing."};
    const Diagnostic invalid{"INSTALLATION_INVALID", DiagnosticSeverity::kError,
                             "The folder does not contain enough Valheim markers to be accepted."};
    // The number of markers is not enough by itself. Four with valheim.exe and valheim_Data are
    // valid, and three with both are incomplete. Five without valheim_Data are still incomplete,
    // while four with neither of the two are invalid.
    const Case cases[] = {
        {{"valheim.exe", "valheim_Data", "steam_appid.txt", "UnityPlayer.dll"}, ValidationState::kValid, {}},
        {{"valheim.exe", "valheim_Data", "UnityPlayer.dll"}, ValidationState::kIncomplete, {incomplete}},
        {{"valheim.exe", "steam_appid.txt", "UnityPlayer.dll", "UnityCrashHandler64.exe", "MonoBleedingEdge"},
         ValidationState::kIncomplete,
         {incomplete}},
        {{"steam_appid.txt", "UnityPlayer.dll", "UnityCrashHandler64.exe", "MonoBleedingEdge"},
         ValidationState::kInvalid,
         {invalid}},
    };
    for (auto& c : cases) {
        InspectionFixture f;
        testing::make_valheim_markers(f.game, c.markers);
        auto result = f.inspect();
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(result->installation.validation.state, c.state);
        EXPECT_EQ(result->warnings, c.warnings);
        // A valid folder has one diagnostic too, INSTALLATION_VALID, but it is not repeated among
        // the warnings.
        ASSERT_EQ(result->installation.validation.diagnostics.size(), 1u);
    }
    InspectionFixture f;
    testing::make_valheim_markers(f.game, {"valheim.exe", "valheim_Data", "steam_appid.txt", "UnityPlayer.dll"});
    auto result = f.inspect();
    // Found and missing markers are both lists in a fixed order, and together they name the six
    // markers.
    EXPECT_EQ(result->installation.validation.markers_found,
              (std::vector<std::string>{"valheim.exe", "valheim_Data", "steam_appid.txt", "UnityPlayer.dll"}));
    EXPECT_EQ(result->installation.validation.markers_missing,
              (std::vector<std::string>{"UnityCrashHandler64.exe", "MonoBleedingEdge"}));
    EXPECT_EQ(result->installation.validation.diagnostics[0].code, "INSTALLATION_VALID");
}

TEST(InspectValheimFolder, TheNativeLinuxBuildIsNamedPlainly) {
    InspectionFixture f;
    // What Steam installs on Linux without Proton: the same data, a Linux player and executable.
    testing::make_valheim_markers(f.game, {"valheim_Data", "steam_appid.txt"});
    // The Linux executable and player library are not markers themselves. They change the
    // explanation, not the verdict: the folder stays incomplete, and the native-build message
    // takes the place of the general one.
    touch(f.game / "valheim.x86_64");
    touch(f.game / "UnityPlayer.so");
    auto result = f.inspect();
    ASSERT_TRUE(result.ok());
    const Diagnostic native{"LINUX_NATIVE_BUILD", DiagnosticSeverity::kError,
                            "This folder holds the native Linux build of Valheim. Tallowbox profiles need the Windows "
                            "build run by Proton: in Steam, open Valheim → Properties → Compatibility, force a Proton "
                            "version, and let Steam update the game."};
    EXPECT_EQ(result->installation.validation.state, ValidationState::kIncomplete);
    EXPECT_EQ(result->installation.validation.diagnostics, std::vector<Diagnostic>{native});
    EXPECT_EQ(result->warnings, std::vector<Diagnostic>{native});

    // Both builds side by side: the Windows one is what counts.
    testing::make_valheim_markers(f.game, {"valheim.exe", "UnityPlayer.dll"});
    // The two Windows files bring the markers to four, including the executable and the data
    // folder, so the verdict turns valid although the Linux files are still there.
    EXPECT_EQ(f.inspect()->installation.validation.diagnostics[0].code, "INSTALLATION_VALID");
}

TEST(InspectValheimFolder, AFolderNamedLikeAFileMarkerDoesNotCount) {
    InspectionFixture f;
    testing::make_valheim_markers(f.game, {"valheim_Data", "UnityPlayer.dll"});
    fs::create_directories(f.game / "valheim.exe");
    auto result = f.inspect();
    EXPECT_EQ(result->installation.validation.state, ValidationState::kIncomplete);
    EXPECT_TRUE(result->installation.executables.empty());
}

// Takes one path through four states: absent, a plain file, a folder that denies access and a
// folder with another read error. Each gets its own code or message, so the user can tell a moved
// game from a permission problem.
TEST(InspectValheimFolder, UnresolvableFolders) {
    InspectionFixture f;
    auto missing = f.inspect();
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code, "INSTALLATION_NOT_FOUND");
    EXPECT_EQ(missing.error().message,
              "Valheim's folder " + f.game.string() + " no longer exists. Choose the Valheim folder again.");

    touch(f.game);
    auto file = f.inspect();
    EXPECT_EQ(file.error().code, "INVALID_INSTALLATION");
    EXPECT_EQ(file.error().message, "The selected path is not a folder.");

    // The plain file has to go first, as a folder cannot be made at a path that a file occupies.
    fs::remove(f.game);
    testing::make_valheim_markers(f.game);
    {
        // The inner block ends this fault before the next one is set on the same step and path.
        ScopedFsFault fault(FsStep::kOpen, f.game, std::errc::permission_denied);
        auto denied = f.inspect();
        EXPECT_EQ(denied.error().code, "PERMISSION_FAILURE");
        EXPECT_EQ(denied.error().message, "Tallowbox cannot read the selected folder.");
    }
    // An error other than denied permission falls back to the general unreadable code.
    ScopedFsFault fault(FsStep::kOpen, f.game, std::errc::io_error);
    auto broken = f.inspect();
    EXPECT_EQ(broken.error().code, "FILE_UNREADABLE");
    EXPECT_EQ(broken.error().message, "The selected folder could not be inspected.");
}

TEST(InspectValheimFolder, StoreDetection) {
    struct Case {
        InstallationSource given;
        std::string app_id_text;  // empty: no steam_appid.txt
        bool manifest;
        InstallationSource expected;
    };
    using S = InstallationSource;
    // A Steam app ID or a Steam manifest turns a manual or unknown source into Steam. The text is
    // trimmed but must then match whole, so "892970 beta" proves nothing. A source already given
    // as GOG stays GOG even with both signs present, and Steam stays Steam with neither.
    const Case cases[] = {
        {S::kManual, " 892970\r\n", false, S::kSteam},
        {S::kUnknown, "892970", false, S::kSteam},
        {S::kManual, "892970 beta", false, S::kManual},
        {S::kManual, "", true, S::kSteam},
        {S::kGog, "892970", true, S::kGog},
        {S::kSteam, "", false, S::kSteam},
    };
    for (auto& c : cases) {
        InspectionFixture f;
        // The folder sits under steamapps/common because the manifest is looked for in steamapps,
        // two levels above the game.
        fs::path game = f.dir / "steamapps/common/Valheim";
        testing::make_valheim_markers(game, {"valheim.exe", "valheim_Data"});
        // An empty text stands for no file at all, so these rows do not test an empty
        // steam_appid.txt.
        if (!c.app_id_text.empty()) testing::write_file(game / "steam_appid.txt", c.app_id_text);
        if (c.manifest) testing::write_file(f.dir / "steamapps/appmanifest_892970.acf", "\"buildid\" \"1\"\n");
        auto result = f.inspect(c.given, &game);
        EXPECT_EQ(result->installation.source, c.expected) << c.app_id_text;
        EXPECT_EQ(result->installation.discovery_method, "manual-selection");
    }
}

// Supplies a source for each signal at once, to fix their order and to show which one becomes the
// installation's version. The version in the assembly comes before that of the executable.
TEST(InspectValheimFolder, VersionSignalsInOrder) {
    InspectionFixture f;
    fs::path game = f.dir / "lib/steamapps/common/Valheim";
    testing::make_valheim_markers(game);
    testing::write_file(game / "steam_appid.txt", " 892970 \n");
    testing::write_file(f.dir / "lib/steamapps/appmanifest_892970.acf",
                        "\"AppState\"\n{\n\t\"buildid\"\t\t\"14412345\"\n\t\"UserConfig\"\n\t{\n"
                        "\t\t\"BetaKey\"\t\t\" public-test \"\n\t}\n}\n");
    testing::write_versioned_binary(game / "valheim.exe", {2022, 3, 16, 0});
    // The length is given because the bytes contain zeros, at which a plain C string would end.
    // The 18 bytes are loads of 0, 217 and 46 (8 bytes), then newobj and stsfld with their tokens
    // (10 bytes).
    const std::string code{"\x16\x20\xD9\x00\x00\x00\x1F\x2E\x73\x01\x00\x00\x0A\x80\x02\x00\x00\x04", 18};
    testing::write_file(game / "valheim_Data/Managed/assembly_valheim.dll", code);
    auto result = f.inspect(InstallationSource::kManual, &game);
    ASSERT_TRUE(result.ok());
    auto& installation = result->installation;
    EXPECT_EQ(installation.version_signals,
              (std::vector<VersionSignal>{{"game-version", "0.217.46", "assembly_valheim.dll"},
                                          {"steam-app-id", "892970", "steam_appid.txt"},
                                          {"store-build", "14412345", "Steam app manifest"},
                                          {"steam-branch", "public-test", "Steam app manifest"},
                                          {"engine-version", "2022.3.16.0", "valheim.exe"}}));
    EXPECT_EQ(installation.version, "0.217.46");
    EXPECT_EQ(installation.build_id, "14412345");

    // Without the assembly there is no game-version signal, and the version falls back to the one
    // in valheim.exe.
    fs::remove(game / "valheim_Data/Managed/assembly_valheim.dll");
    // The two empty values are treated differently: an empty buildid is still reported, as an
    // empty build ID, while a blank BetaKey gives no branch signal.
    testing::write_file(f.dir / "lib/steamapps/appmanifest_892970.acf", "\"buildid\" \"\"\n\"BetaKey\" \"  \"\n");
    result = f.inspect(InstallationSource::kManual, &game);
    EXPECT_EQ(kinds(result->installation.version_signals),
              (std::vector<std::string>{"steam-app-id", "store-build", "engine-version"}));
    EXPECT_EQ(result->installation.version, "2022.3.16.0");
    EXPECT_EQ(result->installation.build_id, "");
}

TEST(InspectValheimFolder, OversizedOrUnreadableTextAddsNoSignal) {
    InspectionFixture f;
    testing::make_valheim_markers(f.game, {"valheim.exe", "valheim_Data"});
    // Trimmed, this text would be the Steam app ID, so the source would become Steam if the file
    // were read. Its size, 2 MiB of spaces plus six digits, is what keeps it out.
    testing::write_file(f.game / "steam_appid.txt", "892970" + std::string(2'097'152, ' '));
    auto result = f.inspect();
    EXPECT_EQ(result->installation.source, InstallationSource::kManual);
    EXPECT_TRUE(result->installation.version_signals.empty());
    EXPECT_EQ(result->installation.version, std::nullopt);
    // No manifest means no build ID at all, which differs from the empty string that an empty
    // buildid gives.
    EXPECT_EQ(result->installation.build_id, std::nullopt);
}

TEST(InspectValheimFolder, ExecutablesDataPathsAndLoadOrder) {
    InspectionFixture f;
    testing::make_valheim_markers(f.game);
    fs::create_directories(f.game / "BepInEx/config");
    auto result = f.inspect();
    auto g = f.game.string();
    EXPECT_EQ(result->installation.executables,
              (std::vector<std::string>{g + "/valheim.exe", g + "/UnityCrashHandler64.exe"}));
    // The test makes BepInEx/config but not BepInEx/plugins. The data paths list what was made,
    // while the load order below names the plugins folder all the same, with the status missing.
    EXPECT_EQ(result->installation.data_paths,
              (std::vector<std::string>{g + "/valheim_Data", g + "/BepInEx", g + "/BepInEx/config"}));
    EXPECT_EQ(result->load_order, (LoadOrderInspection{g + "/BepInEx/plugins",
                                                       LoadOrderStatus::kMissing,
                                                       {},
                                                       {{"LOAD_ORDER_MISSING", DiagnosticSeverity::kInfo,
                                                         "This adapter does not read a Valheim load-order file."}}}));
}

// Puts plugins directly in the plugins folder, in a folder of their own and in Steam's Workshop
// folder, to check the IDs, the shared sort order and the effect of the store.
TEST(InspectValheimFolder, ModsOfGameAndWorkshopFoldersSorted) {
    InspectionFixture f;
    fs::path game = f.dir / "lib/steamapps/common/Valheim";
    testing::make_valheim_markers(game);
    touch(game / "BepInEx/plugins/zeta.dll");
    touch(game / "BepInEx/plugins/Alpha.dll");
    // The upper-case extension must count as a plugin too. Having the same name as Alpha.dll in
    // another folder does not merge the two, because the folder is part of the ID.
    touch(game / "BepInEx/plugins/Same/Alpha.DLL");
    touch(game / "BepInEx/plugins/Empty/readme.txt");
    touch(f.dir / "lib/steamapps/workshop/content/892970/123/beta.dll");
    auto result = f.inspect(InstallationSource::kManual, &game);  // steam_appid.txt makes it Steam
    ASSERT_TRUE(result.ok());
    std::vector<std::string> ids;
    for (auto& mod : result->mods) ids.push_back(mod.id);
    // The Workshop plugin stands between two native ones, so the list is sorted as a whole and not
    // scan by scan. A file directly in the plugins folder gets plugins as the folder part of its
    // ID.
    EXPECT_EQ(ids, (std::vector<std::string>{"native:Same:Alpha.DLL", "native:plugins:Alpha.dll",
                                             "steam-workshop:123:beta.dll", "native:plugins:zeta.dll"}));
    ASSERT_EQ(result->warnings.size(), 2u);  // the plugin folder without a plugin, BepInEx without its preloader
    EXPECT_EQ(result->warnings[0].code, "MOD_MODULE_MISSING");
    EXPECT_EQ(result->warnings[1].code, "RUNTIME_INCOMPLETE");

    // A folder that is not Steam's gets no Workshop scan.
    fs::remove(game / "steam_appid.txt");
    result = f.inspect(InstallationSource::kManual, &game);
    // Just the Workshop plugin disappears: with no app ID and no manifest beside it, the source
    // stays manual, and the three native plugins remain.
    EXPECT_EQ(result->mods.size(), 3u);
}

// A missing configuration folder is normal and gives an empty list. One that exists but cannot be
// listed is an error.
TEST(InspectValheimFolder, PluginConfigurationFiles) {
    InspectionFixture f;
    testing::make_valheim_markers(f.game);
    auto result = f.inspect();
    EXPECT_TRUE(result->plugin_configs.empty());

    // The extension does not matter, so readme.txt is listed as well, and files in subfolders are
    // left out. It is created first but listed second, as the result is sorted.
    touch(f.game / "BepInEx/config/readme.txt");
    touch(f.game / "BepInEx/config/BepInEx.cfg");
    touch(f.game / "BepInEx/config/inner/nested.cfg");
    result = f.inspect();
    auto config = f.game.string() + "/BepInEx/config/";
    EXPECT_EQ(result->plugin_configs, (std::vector<PluginConfigFile>{{"BepInEx.cfg", config + "BepInEx.cfg"},
                                                                     {"readme.txt", config + "readme.txt"}}));
    {
        ScopedFsFault fault(FsStep::kList, f.game / "BepInEx/config", std::errc::permission_denied);
        auto denied = f.inspect();
        EXPECT_EQ(denied.error().code, "PERMISSION_FAILURE");
        EXPECT_EQ(denied.error().message, "Tallowbox cannot read the Valheim plugin configuration directory.");
    }
    // The folder still holds files, so it takes remove_all to make room for a plain file of the
    // same name. That file is reported as unreadable, not as a missing folder.
    fs::remove_all(f.game / "BepInEx/config");
    touch(f.game / "BepInEx/config");
    auto file = f.inspect();
    EXPECT_EQ(file.error().code, "FILE_UNREADABLE");
    EXPECT_EQ(file.error().message, "The Valheim plugin configuration directory is unreadable.");
}

// The markers alone would give a valid verdict, but no partial answer is returned, since an empty
// mod list would look like a game without mods. Discovery meets the same error and leaves the
// candidate out.
TEST(InspectValheimFolder, UnlistablePluginFolderFailsTheInspection) {
    InspectionFixture f;
    testing::make_valheim_markers(f.game);
    fs::create_directories(f.game / "BepInEx/plugins");
    ScopedFsFault fault(FsStep::kList, f.game / "BepInEx/plugins", std::errc::permission_denied);
    EXPECT_EQ(f.inspect().error().code, "PERMISSION_FAILURE");
}

TEST(InspectValheimFolder, ComponentWarningsFollowTheOthers) {
    InspectionFixture f;
    // Two markers are enough for an incomplete verdict, so there is a marker warning for the
    // component warning to follow.
    testing::make_valheim_markers(f.game, {"valheim.exe", "valheim_Data"});
    testing::make_bepinex_preloader(f.game / "BepInEx");
    touch(f.game / "doorstop_config.ini");
    auto result = f.inspect();
    std::vector<std::string> codes;
    for (auto& w : result->warnings) codes.push_back(w.code);
    EXPECT_EQ(codes, (std::vector<std::string>{"INSTALLATION_INCOMPLETE", "RUNTIME_INCOMPLETE"}));
    // The game itself is listed as the first component and BepInEx as the second, even though
    // BepInEx is incomplete.
    ASSERT_EQ(result->runtime_components.size(), 2u);
    EXPECT_EQ(result->runtime_components[0].id, "base-valheim");
    EXPECT_EQ(result->runtime_components[1].id, "bepinex");
}

TEST(InspectValheimFolder, IdentityAndTime) {
    // Compares with a fixed value, so a change in how IDs are derived fails here, even if it would
    // still give equal IDs for equal paths.
    EXPECT_EQ(valheim_installation_id(R"(C:\Games\Valheim)"), "valheim-7e62bf220eb1868d");

    InspectionFixture f;
    testing::make_valheim_markers(f.game);
    // The link and the trailing slash are two more spellings of one folder. The path is resolved
    // before the ID is made, so the same game keeps one identity however it was chosen.
    fs::create_symlink(f.game, f.dir / "link");
    fs::path via_link = f.dir / "link";
    fs::path trailing = f.game.string() + "/";
    auto direct = f.inspect();
    auto linked = f.inspect(InstallationSource::kManual, &via_link);
    auto slashed = f.inspect(InstallationSource::kManual, &trailing);
    EXPECT_EQ(direct->installation.path, f.game.string());
    EXPECT_EQ(linked->installation.path, f.game.string());
    EXPECT_EQ(slashed->installation.id, direct->installation.id);
    EXPECT_EQ(linked->installation.id, direct->installation.id);
    EXPECT_EQ(direct->installation.game_id, "valheim");
    EXPECT_EQ(direct->installation.verified_at, "2026-03-01T18:04:05.123Z");
}

}  // namespace
}  // namespace tallowbox
