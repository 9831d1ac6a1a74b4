/*
 * Checks what inspecting one Kenshi folder reports: validity, store, version, mods, load order and
 * warnings, or the error that ends the inspection. Tests build small folder trees from empty or
 * short files, run the real inspection on them and compare fields, codes and their order. Problems
 * in the content of a folder become warnings inside a successful result, whereas an unreadable
 * folder or an oversized configuration gives an error. The inspect helper serves the first kind;
 * failure tests call inspect_kenshi_folder directly.
 */
#include <gtest/gtest.h>

#include "core/files/fs_error.h"
#include "kenshi/discovery/kenshi_inspection.h"
#include "support/kenshi_fixture.h"
#include "platform/services.h"
#include "support/diagnostic_codes.h"
#include "support/temp_dir.h"
#include "support/fake_clock.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;

// Unwraps a result that is expected to succeed. It uses EXPECT because a fatal ASSERT returns
// without a value, which a function with a return type can't do. Don't use it for folders whose
// inspection should fail, since value() is taken either way.
KenshiInstallationInspection inspect(const fs::path& folder, InstallationSource source = InstallationSource::kManual) {
    auto result = inspect_kenshi_folder(folder, source, "manual-selection");
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().message);
    return std::move(result).value();
}

using testing::codes;

TEST(KenshiInspection, MarkerVerdicts) {
    struct Case {
        std::vector<std::string> files;
        std::vector<std::string> folders;
        ValidationState state;
        std::string code;
    };
    // The executable with data/mods.cfg and mods is enough for a valid verdict, even without the
    // version and plugin files. With the executable but not the rest, the folder is incomplete,
    // also when "data" is a file instead of a folder. With neither executable nor data, it is
    // invalid whatever else is there.
    const std::vector<Case> cases = {
        {{"kenshi_x64.exe", "data/mods.cfg"}, {"mods"}, ValidationState::kValid, "INSTALLATION_VALID"},
        {{"kenshi_x64.exe"}, {"data"}, ValidationState::kIncomplete, "INSTALLATION_INCOMPLETE"},
        {{"kenshi_x64.exe", "data"}, {}, ValidationState::kIncomplete, "INSTALLATION_INCOMPLETE"},
        {{"currentVersion.txt", "Plugins_x64.cfg"}, {"mods"}, ValidationState::kInvalid, "INSTALLATION_INVALID"},
    };
    for (const auto& c : cases) {
        testing::TempDir dir;
        for (const auto& file : c.files) testing::write_file(dir / file, "");
        for (const auto& folder : c.folders) fs::create_directories(dir / folder);
        auto result = inspect(dir.path());
        const auto& validation = result.installation.validation;
        EXPECT_EQ(validation.state, c.state);
        EXPECT_EQ(codes(validation.diagnostics), std::vector<std::string>{c.code});
        // Each of the six markers must land in exactly one of the two lists, so their sizes always
        // add up to 6.
        EXPECT_EQ(validation.markers_found.size() + validation.markers_missing.size(), 6u);
        // A verdict other than valid is repeated as the first warning; a valid one stays in the
        // diagnostics alone.
        bool in_warnings = !result.warnings.empty() && result.warnings[0].code == c.code;
        EXPECT_EQ(in_warnings, c.state != ValidationState::kValid) << c.code;
    }
}

TEST(KenshiInspection, InstallationFields) {
    testing::TempDir dir;
    auto folder = dir / "Kenshi";
    testing::make_valid_kenshi(folder);
    // A file at a path where a folder is expected; it must not show up in data_paths below.
    testing::write_file(folder / "save", "not a folder");
    testing::write_file(folder / "forgotten construction set.exe", "");
    // The surrounding blanks and the Windows line end must be trimmed from the version.
    testing::write_file(folder / "currentVersion.txt", "  1.0.64\r\n");
    testing::FakeClock clock;
    // Milliseconds since 1970: 1,765,000,000 seconds is 05:46:40 on 6 December 2025, and the
    // remaining 123 gives the ".123" in verified_at.
    clock.time = std::chrono::system_clock::time_point(std::chrono::milliseconds(1'765'000'000'123));
    // Declared after the clock it points to, so it is destroyed first and the platform never holds
    // a dangling pointer.
    platform::ScopedPlatform scoped({.env = nullptr, .clock = &clock, .random = nullptr});

    // The detour through ".." must be resolved: the path and the id have to match those of the
    // plain folder.
    auto result = inspect(dir / "Kenshi" / ".." / "Kenshi");
    const auto& installation = result.installation;
    EXPECT_EQ(installation.path, folder.string());
    EXPECT_EQ(installation.id, kenshi_installation_id(folder));
    EXPECT_EQ(installation.game_id, "kenshi");
    EXPECT_EQ(installation.source, InstallationSource::kManual);
    EXPECT_EQ(installation.discovery_method, "manual-selection");
    EXPECT_EQ(installation.validation.markers_found,
              (std::vector<std::string>{"kenshi_x64.exe", "data", "currentVersion.txt", "data/mods.cfg", "mods"}));
    // A missing Plugins_x64.cfg is listed as a missing marker yet adds no warning, as the empty
    // warnings at the end confirm.
    EXPECT_EQ(installation.validation.markers_missing, std::vector<std::string>{"Plugins_x64.cfg"});
    EXPECT_EQ(installation.version, "1.0.64");
    // No store file supplies a build here, so the field is absent, unlike the empty string that an
    // empty build entry gives in later tests.
    EXPECT_EQ(installation.build_id, std::nullopt);
    EXPECT_EQ(installation.executables,
              (std::vector<std::string>{(folder / "kenshi_x64.exe").string(),
                                        (folder / "forgotten construction set.exe").string()}));
    EXPECT_EQ(installation.data_paths,
              (std::vector<std::string>{(folder / "data").string(), (folder / "mods").string()}));
    EXPECT_EQ(installation.verified_at, "2025-12-06T05:46:40.123Z");
    EXPECT_EQ(result.load_order.status, LoadOrderStatus::kClean);
    ASSERT_EQ(result.runtime_components.size(), 2u);
    EXPECT_EQ(result.runtime_components[0].health, RuntimeHealth::kHealthy);
    EXPECT_TRUE(result.warnings.empty());
}

TEST(KenshiInspection, InstallationIdIgnoresLetterCase) {
    // The literal pins the id itself, not just the equality of both spellings, so a change to how
    // ids are derived fails here even if case is still ignored.
    EXPECT_EQ(kenshi_installation_id("/Games/KENSHI"), "kenshi-1d204febd820c4de");
    EXPECT_EQ(kenshi_installation_id("/games/kenshi"), "kenshi-1d204febd820c4de");
}

TEST(KenshiInspection, StoreDetection) {
    struct Case {
        std::vector<std::string> files;
        InstallationSource given;
        InstallationSource expected;
    };
    using S = InstallationSource;
    // Detection needs both Steam files, or one GOG info file, whose name is matched regardless of
    // case. It replaces a manual source but never overrides a store the caller already gave: a
    // folder given as GOG stays GOG even with both Steam files in it.
    const std::vector<Case> cases = {
        {{"steam_api64.dll", "steam_appid.txt"}, S::kManual, S::kSteam},
        {{"steam_api64.dll"}, S::kManual, S::kManual},
        {{"steam_appid.txt"}, S::kUnknown, S::kUnknown},
        {{"GOGGAME-1234.INFO"}, S::kManual, S::kGog},
        {{"GOGGAME-1234.INFO"}, S::kSteam, S::kSteam},
        {{"steam_api64.dll", "steam_appid.txt"}, S::kGog, S::kGog},
    };
    for (const auto& c : cases) {
        testing::TempDir dir;
        testing::make_valid_kenshi(dir.path());
        for (const auto& file : c.files) testing::write_file(dir / file, "{}");
        EXPECT_EQ(inspect(dir.path(), c.given).installation.source, c.expected);
    }
}

TEST(KenshiInspection, GogVersionSignals) {
    testing::TempDir dir;
    testing::make_valid_kenshi(dir.path());
    // These files yield three signals: versions 1.0.55 and 1.0.56 and the empty build id. The
    // numeric buildId 7 is not taken because it is no string, and the file that isn't JSON is
    // passed over without failing the inspection.
    testing::write_file(dir / "goggame-1.info", R"({"version":"1.0.55","buildId":""})");
    testing::write_file(dir / "goggame-2.info", R"({"version":"1.0.56","buildId":7})");
    testing::write_file(dir / "goggame-3.info", "not json");
    auto installation = inspect(dir.path()).installation;
    EXPECT_EQ(installation.source, InstallationSource::kGog);
    ASSERT_EQ(installation.version_signals.size(), 3u);
    EXPECT_EQ(installation.build_id, "");
    // Either version may win, because directory iteration has no specified order.
    EXPECT_TRUE(installation.version == "1.0.55" || installation.version == "1.0.56");

    // The game's own version file outranks the store files and its signal moves to the front.
    testing::write_file(dir / "currentVersion.txt", "1.0.64");
    installation = inspect(dir.path()).installation;
    EXPECT_EQ(installation.version, "1.0.64");
    EXPECT_EQ(installation.version_signals[0], (VersionSignal{"game-version", "1.0.64", "currentVersion.txt"}));

    // A file of blanks counts as no version. As the source is given as Steam, the goggame files
    // don't fill the gap either.
    testing::write_file(dir / "currentVersion.txt", " \t\n");
    EXPECT_EQ(inspect(dir.path(), InstallationSource::kSteam).installation.version, std::nullopt);
}

TEST(KenshiInspection, SteamLibraryGivesBuildAndWorkshopMods) {
    testing::TempDir dir;
    auto steamapps = dir / "lib" / "steamapps";
    auto folder = steamapps / "common" / "Kenshi";
    testing::make_valid_kenshi(folder);
    // The build id is present but empty, and is kept as an empty signal. The beta key holds only
    // blanks and produces none, which leaves exactly one signal.
    testing::write_file(steamapps / "appmanifest_233860.acf",
                        "\"AppState\"\n{\n\t\"buildid\"\t\t\"\"\n\t\"BetaKey\"\t\t\"  \"\n}\n");
    testing::write_file(folder / "data" / "mods.cfg", "Shared.mod\n");
    testing::make_kenshi_mod(folder / "mods", "Local", {"Shared.mod"});
    // Workshop content lies beside the game's folder in the same library. One module sits in a
    // subfolder, but its id below uses just the file name: "deep/Shared.mod" becomes
    // "steam-workshop:123:Shared.mod".
    testing::make_kenshi_mod(steamapps / "workshop" / "content" / "233860", "123", {"deep/Shared.mod", "w.mod"});

    auto result = inspect(folder);
    EXPECT_EQ(result.installation.source, InstallationSource::kSteam);
    EXPECT_EQ(result.installation.build_id, "");
    EXPECT_EQ(result.installation.version_signals,
              (std::vector<VersionSignal>{{"store-build", "", "Steam app manifest"}}));
    ASSERT_EQ(result.mods.size(), 3u);
    EXPECT_EQ(result.mods[0].id, "native:Local:Shared.mod");
    EXPECT_EQ(result.mods[1].id, "steam-workshop:123:Shared.mod");
    EXPECT_EQ(result.mods[2].id, "steam-workshop:123:w.mod");
    // The load order names modules by file name alone, so one line "Shared.mod" enables both the
    // local and the workshop copy.
    EXPECT_TRUE(result.mods[0].enabled);
    EXPECT_TRUE(result.mods[1].enabled);
    EXPECT_FALSE(result.mods[2].enabled);
}

TEST(KenshiInspection, ModsSortByLowerCasedNameThenModule) {
    testing::TempDir dir;
    testing::make_valid_kenshi(dir.path());
    testing::make_kenshi_mod(dir / "mods", "one", {"b.mod", "Ab.mod"});
    // "a.MOD" and "A.mod" are equal once lower-cased, so the original spelling decides, and 'A'
    // (0x41) precedes 'a' (0x61). The accented name goes last because its first UTF-8 byte, 0xC3,
    // is above every ASCII letter.
    testing::make_kenshi_mod(dir / "mods", "two", {"a.MOD", "A.mod", "Éclair.mod", "zz.mod"});
    auto mods = inspect(dir.path()).mods;
    std::vector<std::string> modules;
    for (const auto& mod : mods) modules.push_back(mod.module_filename);
    EXPECT_EQ(modules, (std::vector<std::string>{"A.mod", "a.MOD", "Ab.mod", "b.mod", "zz.mod", "Éclair.mod"}));
}

TEST(KenshiInspection, WarningsInTheirOrder) {
    testing::TempDir dir;
    // Five lines, each for one path: a match, a blank, an unknown name, a repeat that differs only
    // in case, and a name close to an existing module but not equal to it.
    testing::write_file(dir / "data" / "mods.cfg", "Native.mod\n\nMissing.mod\nnative.mod\nIdle2.mod\n");
    testing::make_kenshi_mod(dir / "mods", "Native", {"Native.mod", "x.dll"});
    // Carries a DLL like the mod above, but its module is not in the load order. The native code
    // warning appears once, not twice.
    testing::make_kenshi_mod(dir / "mods", "Idle", {"Idle.mod", "y.dll"});
    testing::make_kenshi_mod(dir / "mods", "NoModule", {"readme.txt"});
    testing::write_file(dir / "RE_Kenshi.dll", "");

    auto result = inspect(dir.path());
    // Warnings are grouped by stage: the installation, then the mods, then the load order, then
    // the runtime. The duplicate is reported ahead of the single entries, although its line comes
    // after the blank and the missing one.
    EXPECT_EQ(codes(result.warnings),
              (std::vector<std::string>{"INSTALLATION_INCOMPLETE", "MOD_MODULE_MISSING", "UNDECLARED_NATIVE_CODE",
                                        "DUPLICATE_LOAD_ORDER_ENTRY", "LOAD_ORDER_ENTRY", "LOAD_ORDER_ENTRY",
                                        "LOAD_ORDER_ENTRY", "RUNTIME_INCOMPLETE"}));
    EXPECT_EQ(result.warnings[4].message, "A blank load-order entry was preserved.");
    EXPECT_EQ(result.warnings[5].message, "Enabled entry 'Missing.mod' was not found in the discovered mod inventory.");
    EXPECT_EQ(result.warnings[6].message, "Enabled entry 'Idle2.mod' was not found in the discovered mod inventory.");
}

TEST(KenshiInspection, LoadOrderDiagnosticsAreWarnings) {
    testing::TempDir dir;
    testing::write_file(dir / "kenshi_x64.exe", "");
    fs::create_directories(dir / "data");
    // The data folder exists without mods.cfg. That absence is a warning in a successful result,
    // not an error.
    EXPECT_EQ(codes(inspect(dir.path()).warnings),
              (std::vector<std::string>{"INSTALLATION_INCOMPLETE", "LOAD_ORDER_MISSING"}));
}

TEST(KenshiInspection, FolderFailures) {
    testing::TempDir dir;
    testing::write_file(dir / "file", "");
    fs::create_directories(dir / "locked");
    struct Case {
        fs::path path;
        std::string_view code;
        std::string message;
    };
    const std::vector<Case> cases = {
        {dir / "file", "INVALID_INSTALLATION", "The selected path is not a folder."},
        {dir / "gone", "INSTALLATION_NOT_FOUND",
         "Kenshi's folder " + (dir / "gone").string() + " no longer exists. Choose the Kenshi folder again."},
        {dir / "locked", "PERMISSION_FAILURE", "Tallowbox cannot read the selected folder."},
    };
    // Makes opening this one path fail, so the test doesn't depend on real permissions, which a
    // privileged user would bypass. The other two cases run under the same fault and are
    // unaffected, as it is bound to the path.
    ScopedFsFault fault(FsStep::kOpen, dir / "locked", std::errc::permission_denied);
    for (const auto& c : cases) {
        auto result = inspect_kenshi_folder(c.path, InstallationSource::kManual, "manual-selection");
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().code, c.code);
        EXPECT_EQ(result.error().message, c.message);
    }
}

TEST(KenshiInspection, FailuresOfLaterStepsEndTheInspection) {
    testing::TempDir dir;
    testing::make_valid_kenshi(dir.path());
    {
        // One byte more than 2 MiB. A load order of this size ends the inspection instead of being
        // cut or reported as a warning.
        testing::write_file(dir / "data" / "mods.cfg", std::string(2'097'153, 'x'));
        auto result = inspect_kenshi_folder(dir.path(), InstallationSource::kManual, "manual-selection");
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().code, "MALFORMED_CONFIGURATION");
    }
    // The file must be small again, or its error would still end the inspection and hide the one
    // tested next.
    testing::write_file(dir / "data" / "mods.cfg", "");
    // Fails the listing of mods rather than the opening of the chosen folder, so the message names
    // a mod directory while the code stays PERMISSION_FAILURE.
    ScopedFsFault fault(FsStep::kList, dir / "mods", std::errc::permission_denied);
    auto result = inspect_kenshi_folder(dir.path(), InstallationSource::kManual, "manual-selection");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code, "PERMISSION_FAILURE");
    EXPECT_EQ(result.error().message, "Tallowbox cannot read a Kenshi mod directory.");
}

}  // namespace
}  // namespace tallowbox
