/*
 * Checks what the runtime detection reports for the base game and for BepInEx, given the files in
 * a game folder and in the profile workspaces. Tests lay out files, build the component list and
 * read it by position: the base game is first, BepInEx second. A table covers the combinations of
 * files, and further tests fix the message texts, the version lookup and the reading of the
 * Doorstop switch. Several tests change one folder step by step, so their later checks depend on
 * the files left by earlier steps.
 */
#include <gtest/gtest.h>

#include "valheim/discovery/valheim_runtime.h"
#include "support/diagnostic_codes.h"
#include "support/temp_dir.h"
#include "support/valheim_install.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;
using testing::touch;

using testing::codes;

// One row of the decision table: which files to create, then what the BepInEx component must say
// about them.
struct Layout {
    const char* name;
    bool bepinex_folder;
    bool preloader;
    bool config;
    bool winhttp;
    // Written only when config is true; an empty text then still creates the file.
    const char* config_text;
    int profiles;  // ready profile runtimes
    // expected
    bool detected;
    // Separate from detected: with only a leftover winhttp.dll the component is detected, yet its
    // health is kNotDetected.
    RuntimeHealth health;
    std::string_view location;  // "game", "bepinex", "profile" or "" for none
    // Codes only, in the order reported. The wording is checked in ExactTexts.
    std::vector<std::string> diagnostics;
};

TEST(BepInExJudgement, DecisionTable) {
    using H = RuntimeHealth;
    // The number opening each name is the case that should decide the row. A preloader in the game
    // folder wins over profile runtimes, as the row with one profile shows by keeping the location
    // "bepinex". Without that preloader, ready profiles come next, then an incomplete or leftover
    // game folder. A lone Doorstop file beside a preloader means incomplete, unless a profile
    // runtime exists: then the same layout is healthy and has no diagnostics.
    const Layout layouts[] = {
        {"1 both doorstop files, enabled",
         true,
         true,
         true,
         true,
         "enabled = TRUE",
         0,
         true,
         H::kHealthy,
         "bepinex",
         {"DOORSTOP_ENABLED_IN_GAME_FOLDER"}},
        {"1 both doorstop files, disabled",
         true,
         true,
         true,
         true,
         "enabled=false",
         0,
         true,
         H::kHealthy,
         "bepinex",
         {}},
        {"1 no doorstop files", true, true, false, false, "", 0, true, H::kHealthy, "bepinex", {}},
        {"1 config without winhttp",
         true,
         true,
         true,
         false,
         "enabled=true",
         0,
         true,
         H::kIncomplete,
         "bepinex",
         {"RUNTIME_INCOMPLETE"}},
        {"1 winhttp without config",
         true,
         true,
         false,
         true,
         "",
         0,
         true,
         H::kIncomplete,
         "bepinex",
         {"RUNTIME_INCOMPLETE"}},
        {"1 config without winhttp, a profile runtime",
         true,
         true,
         true,
         false,
         "",
         1,
         true,
         H::kHealthy,
         "bepinex",
         {}},
        {"2 no preloader",
         true,
         false,
         true,
         true,
         "enabled=true",
         0,
         true,
         H::kIncomplete,
         "bepinex",
         {"RUNTIME_INCOMPLETE"}},
        {"3 profile runtimes with leftovers",
         true,
         false,
         false,
         true,
         "",
         2,
         true,
         H::kHealthy,
         "profile",
         {"DOORSTOP_LEFTOVER"}},
        {"3 profile runtimes, clean game folder", false, false, false, false, "", 1, true, H::kHealthy, "profile", {}},
        {"4 leftover winhttp only",
         false,
         false,
         false,
         true,
         "",
         0,
         true,
         H::kNotDetected,
         "game",
         {"DOORSTOP_LEFTOVER"}},
        {"5 nothing at all", false, false, false, false, "", 0, false, H::kNotDetected, "", {}},
    };
    for (auto& l : layouts) {
        // A new folder for each row, so that files from one layout cannot leak into the next.
        testing::TempDir dir;
        fs::path game = dir / "Valheim";
        fs::path profiles = dir / "profiles";
        testing::make_valheim_markers(game);
        if (l.bepinex_folder) fs::create_directories(game / "BepInEx");
        // A row with a preloader also has the BepInEx folder, since the preloader is placed inside
        // it.
        if (l.preloader) testing::make_bepinex_preloader(game / "BepInEx");
        if (l.config) testing::write_file(game / "doorstop_config.ini", l.config_text);
        if (l.winhttp) touch(game / "winhttp.dll");
        // Profiles are named p0, p1 and so on. With two of them the expected location is p0, the
        // first by name.
        for (int i = 0; i < l.profiles; ++i) {
            testing::make_bepinex_preloader(profiles / ("p" + std::to_string(i)) / "BepInEx");
        }
        auto components = build_valheim_runtime_components(game, ValidationState::kValid, profiles);
        // Stops the test before the second element is read if the list has another size.
        ASSERT_EQ(components.size(), 2u);
        const RuntimeComponent& b = components[1];
        EXPECT_EQ(b.detected, l.detected) << l.name;
        EXPECT_EQ(b.health, l.health) << l.name;
        // Stays empty for a row whose location is "", which then demands that the component has no
        // location at all.
        std::optional<std::string> location;
        if (l.location == "game") location = game.string();
        if (l.location == "bepinex") location = (game / "BepInEx").string();
        if (l.location == "profile") location = (profiles / "p0/BepInEx").string();
        EXPECT_EQ(b.location, location) << l.name;
        EXPECT_EQ(codes(b.diagnostics), l.diagnostics) << l.name;
        EXPECT_EQ(b.dependencies, std::vector<std::string>{"base-valheim"});
    }
}

TEST(BepInExJudgement, ExactTexts) {
    testing::TempDir dir;
    fs::path game = dir / "Valheim";
    testing::make_valheim_markers(game);
    testing::make_bepinex_preloader(game / "BepInEx");
    // The empty file exists but enables nothing, so the only complaint is the missing winhttp.dll.
    testing::write_file(game / "doorstop_config.ini", "");
    // The element is copied out of the temporary list. A reference to it would dangle once this
    // statement ends.
    auto b = build_valheim_runtime_components(game, ValidationState::kValid, dir / "none")[1];
    EXPECT_EQ(b.diagnostics, (std::vector<Diagnostic>{{"RUNTIME_INCOMPLETE", DiagnosticSeverity::kWarning,
                                                       "BepInEx is incomplete; missing: winhttp.dll."}}));
    // Completes the Doorstop pair. This file stays in place for the rest of the test, and the two
    // leftover messages below rely on it.
    touch(game / "winhttp.dll");
    testing::write_file(game / "doorstop_config.ini", "[General]\nenabled=true\n");
    b = build_valheim_runtime_components(game, ValidationState::kValid, dir / "none")[1];
    EXPECT_EQ(b.diagnostics,
              (std::vector<Diagnostic>{
                  {"DOORSTOP_ENABLED_IN_GAME_FOLDER", DiagnosticSeverity::kInfo,
                   "Game-folder Doorstop is enabled. Tallowbox disables it on the next Play and enables Doorstop "
                   "only for that profile launch so F5 console stays single-console."}}));
    // With the runtime and the config gone, winhttp.dll is all that remains. No profile runtime
    // exists either, and the message says so.
    fs::remove_all(game / "BepInEx");
    fs::remove(game / "doorstop_config.ini");
    b = build_valheim_runtime_components(game, ValidationState::kValid, dir / "none")[1];
    EXPECT_EQ(b.diagnostics,
              (std::vector<Diagnostic>{{"DOORSTOP_LEFTOVER", DiagnosticSeverity::kInfo,
                                        "Doorstop leftover files remain in the Valheim install, but no BepInEx "
                                        "runtime was found in the game folder or profile workspaces."}}));
    // The new BepInEx folder has no preloader, so the profile runtime is the one used. The code is
    // again DOORSTOP_LEFTOVER but the text differs, which the table above cannot tell apart.
    fs::create_directories(game / "BepInEx");
    testing::make_bepinex_preloader(dir / "profiles/a/BepInEx");
    b = build_valheim_runtime_components(game, ValidationState::kValid, dir / "profiles")[1];
    EXPECT_EQ(b.diagnostics, (std::vector<Diagnostic>{{"DOORSTOP_LEFTOVER", DiagnosticSeverity::kInfo,
                                                       "Doorstop leftover files remain in the Valheim install. "
                                                       "Tallowbox launches BepInEx from each profile workspace "
                                                       "instead."}}));
}

TEST(BepInExJudgement, VersionsAndSignals) {
    testing::TempDir dir;
    fs::path game = dir / "Valheim";
    fs::path profiles = dir / "profiles";
    testing::make_valheim_markers(game);
    // Only B is passed a version. The location must still be a, which comes before B when case is
    // ignored, so location and version can come from different profiles.
    testing::make_bepinex_preloader(profiles / "B/BepInEx", true, {5, 4, 22, 0});
    testing::make_bepinex_preloader(profiles / "a/BepInEx");
    fs::create_directories(profiles / "c/BepInEx/core");  // no preloader: not ready
    // A plain file among the profiles must be passed over. Of the four entries only a and B are
    // ready, hence the count of 2.
    touch(profiles / "loose-file");
    auto b = build_valheim_runtime_components(game, ValidationState::kValid, profiles)[1];
    EXPECT_EQ(b.location, (profiles / "a/BepInEx").string());
    EXPECT_EQ(b.version, "5.4.22.0");
    EXPECT_EQ(b.version_signals, (std::vector<VersionSignal>{{"runtime-version", "5.4.22.0", "profile BepInEx.dll"},
                                                             {"profile-runtime-count", "2", "profile workspaces"}}));

    // The game folder's own BepInEx (no preloader) with a versioned core: case 2 uses that version.
    fs::remove_all(profiles);
    // Now the version comes from the game folder: the signal's origin reads "BepInEx.dll" without
    // "profile", and the profile count signal is gone.
    testing::write_versioned_binary(game / "BepInEx/core/BepInEx.dll", {5, 4, 23, 2});
    b = build_valheim_runtime_components(game, ValidationState::kValid, profiles)[1];
    EXPECT_EQ(b.health, RuntimeHealth::kIncomplete);
    EXPECT_EQ(b.version_signals, (std::vector<VersionSignal>{{"runtime-version", "5.4.23.2", "BepInEx.dll"}}));
}

TEST(BaseValheimComponent, FollowsTheValidationAndTheExecutableVersion) {
    testing::TempDir dir;
    testing::make_valheim_markers(dir.path());
    // Gives the executable a version to read; its four numbers are joined with dots into
    // 2022.3.16.0.
    testing::write_versioned_binary(dir / "valheim.exe", {2022, 3, 16, 0});
    touch(dir / "Player.log");
    auto valid = build_valheim_runtime_components(dir.path(), ValidationState::kValid, dir / "none")[0];
    EXPECT_EQ(valid.id, "base-valheim");
    EXPECT_EQ(valid.kind, RuntimeKind::kBaseGame);
    EXPECT_TRUE(valid.detected);
    EXPECT_EQ(valid.health, RuntimeHealth::kHealthy);
    EXPECT_EQ(valid.version, "2022.3.16.0");
    EXPECT_EQ(valid.version_signals, (std::vector<VersionSignal>{{"game-version", "2022.3.16.0", "valheim.exe"}}));
    EXPECT_EQ(valid.location, dir.path().string());
    ASSERT_EQ(valid.log_sources.size(), 1u);
    EXPECT_EQ(valid.log_sources[0].id, "valheim-player-log");
    // An incomplete validation turns detected off, but the component keeps the folder as its
    // location.
    auto incomplete = build_valheim_runtime_components(dir.path(), ValidationState::kIncomplete, dir / "none")[0];
    EXPECT_FALSE(incomplete.detected);
    EXPECT_EQ(incomplete.health, RuntimeHealth::kIncomplete);
    EXPECT_EQ(incomplete.location, dir.path().string());
}

TEST(ReadDoorstopEnabled, FirstEnabledLineDecides) {
    struct Case {
        const char* text;
        bool enabled;
    };
    // Key and value are compared without regard to case or surrounding spaces. The first line that
    // assigns enabled settles the answer, so "yes" followed by "true" gives false. A commented
    // line, or the bare word without "=", does not count, and the search goes on to the next line.
    const Case cases[] = {
        {"[General]\r\nenabled = TRUE\r\n", true},
        {"  Enabled=true  ", true},
        {"enabled=yes\nenabled=true\n", false},
        {"# enabled=false\nenabled=true", true},
        {"enabled\nenabled=true", true},
        {"enabled=false", false},
        {"target_assembly=x", false},
        {"enabled=true\xff", false},  // not UTF-8: unreadable
    };
    for (auto& c : cases) {
        testing::TempDir dir;
        testing::write_file(dir / "doorstop_config.ini", c.text);
        EXPECT_EQ(read_doorstop_enabled(dir.path()), c.enabled) << c.text;
    }
    // A missing config reads as not enabled, the same answer as a config that switches it off.
    testing::TempDir empty;
    EXPECT_FALSE(read_doorstop_enabled(empty.path()));
}

TEST(FindBepInExCoreVersion, FallsBackToThePreloader) {
    testing::TempDir dir;
    // An empty file carries no version, which must give no value rather than an error.
    touch(dir / "core/BepInEx.dll");
    EXPECT_EQ(find_bepinex_core_version(dir.path()), std::nullopt);
    testing::make_bepinex_preloader(dir.path(), true, {5, 4, 21, 0});
    EXPECT_EQ(find_bepinex_core_version(dir.path()), "5.4.21.0");
    testing::write_versioned_binary(dir / "core/BepInEx.dll", {5, 4, 23, 2});
    EXPECT_EQ(find_bepinex_core_version(dir.path()), "5.4.23.2");
}

}  // namespace
}  // namespace tallowbox
