/*
 * Checks how the plugin scan turns a folder tree into mod records and warnings, and how the log
 * collector filters its table. Scan tests build a real temporary tree and run the scan through one
 * helper that gathers result, mods and warnings for comparison. Two kinds of trouble are kept
 * apart: a root that cannot be listed fails the scan, while a plugin folder that yields nothing
 * only adds a warning. A simulated listing failure lasts as long as its guard object, so the scan
 * has to run inside that scope.
 */
#include <gtest/gtest.h>

#include "core/files/fs_error.h"
#include "valheim/discovery/valheim_plugins.h"
#include "support/temp_dir.h"
#include "support/valheim_install.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;
using testing::touch;

// The scan fills both lists through references and reports success separately, so a test can also
// see what a failed scan left in the lists.
struct PluginScan {
    std::vector<InstalledMod> mods;
    std::vector<Diagnostic> warnings;
    Result<void> result;
};

PluginScan scan_plugins(const fs::path& root, ModSource source = ModSource::kNative) {
    PluginScan s;
    s.result = scan_valheim_plugins(root, source, s.mods, s.warnings);
    return s;
}

std::vector<std::string> ids(const std::vector<InstalledMod>& mods) {
    std::vector<std::string> out;
    for (auto& mod : mods) out.push_back(mod.id);
    return out;
}

TEST(ScanValheimPlugins, LoosePluginRecord) {
    testing::TempDir dir;
    fs::path plugins = dir / "BepInEx/plugins";
    touch(plugins / "Foo.Bar.dll");
    touch(plugins / "readme.txt");
    // Nothing stands before the extension, so this must not become a second mod.
    touch(plugins / ".dll");
    auto s = scan_plugins(plugins);
    ASSERT_TRUE(s.result.ok());
    ASSERT_EQ(s.mods.size(), 1u);
    // A loose file has "plugins" in the middle of its id, where a plugin in a folder has that
    // folder's name. Only the last extension is dropped for the display name, so Foo.Bar.dll gives
    // Foo.Bar.
    InstalledMod expected{"native:plugins:Foo.Bar.dll",
                          "Foo.Bar",
                          plugins.string(),
                          "Foo.Bar.dll",
                          ModSource::kNative,
                          false,
                          std::nullopt,
                          {"bepinex"},
                          {{"plugin", (plugins / "Foo.Bar.dll").string()}},
                          {{"NATIVE_CODE", DiagnosticSeverity::kWarning,
                            "This plugin is a native assembly. Tallowbox does not load it."}}};
    EXPECT_EQ(s.mods[0], expected);
    EXPECT_TRUE(s.warnings.empty());
}

TEST(ScanValheimPlugins, PluginFoldersAreSearchedTwoLevelsDownInPathOrder) {
    testing::TempDir dir;
    fs::path plugins = dir / "plugins";
    // Two folders below Pack is still searched, and the upper-case extension still counts as a
    // plugin.
    touch(plugins / "Pack/sub/extra/Extra.DLL");
    touch(plugins / "Pack/Core.dll");
    touch(plugins / "Pack/Zed.dll");
    touch(plugins / "Pack/alpha.dll");
    // Here the file lies three folders below Deep, one more than the search goes, so Deep is
    // reported as holding no plugin.
    touch(plugins / "Deep/a/b/c/X.dll");
    touch(plugins / "Docs/readme.txt");
    touch(plugins / "Docs/manifest.json");
    auto s = scan_plugins(plugins);
    ASSERT_TRUE(s.result.ok());
    // The order is by path with capitals before small letters: Core, Zed, alpha, then
    // sub/extra/Extra.DLL. The id leaves out the inner folders, and the location stays at Pack.
    EXPECT_EQ(ids(s.mods), (std::vector<std::string>{"native:Pack:Core.dll", "native:Pack:Zed.dll",
                                                     "native:Pack:alpha.dll", "native:Pack:Extra.DLL"}));
    for (auto& mod : s.mods) EXPECT_EQ(mod.location, (plugins / "Pack").string());
    std::vector<std::string> messages;
    for (auto& warning : s.warnings) {
        EXPECT_EQ(warning.code, "MOD_MODULE_MISSING");
        EXPECT_EQ(warning.severity, DiagnosticSeverity::kWarning);
        messages.push_back(warning.message);
    }
    // Sorting first keeps the check independent of the order in which the two folders were
    // reported.
    std::sort(messages.begin(), messages.end());
    EXPECT_EQ(messages, (std::vector<std::string>{"Plugin folder 'Deep' contains no .dll plugin.",
                                                  "Plugin folder 'Docs' contains no .dll plugin."}));
}

TEST(ScanValheimPlugins, WorkshopItemsCarryTheirSource) {
    testing::TempDir dir;
    // The scan starts at 892970, so the item's folder 2801234567 takes the middle place in the id.
    touch(dir / "892970/2801234567/Mod.dll");
    auto s = scan_plugins(dir / "892970", ModSource::kSteamWorkshop);
    ASSERT_EQ(s.mods.size(), 1u);
    EXPECT_EQ(s.mods[0].id, "steam-workshop:2801234567:Mod.dll");
    EXPECT_EQ(s.mods[0].source, ModSource::kSteamWorkshop);
}

TEST(ScanValheimPlugins, MissingRootIsNotAnError) {
    testing::TempDir dir;
    auto s = scan_plugins(dir / "BepInEx/plugins");
    EXPECT_TRUE(s.result.ok());
    EXPECT_TRUE(s.mods.empty());
    EXPECT_TRUE(s.warnings.empty());
}

TEST(ScanValheimPlugins, UnlistableRootFailsTheScan) {
    testing::TempDir dir;
    fs::path plugins = dir / "plugins";
    touch(plugins / "Foo.dll");
    {
        // The inner block ends this fault before the next one is set up on the same folder.
        ScopedFsFault fault(FsStep::kList, plugins, std::errc::permission_denied);
        auto s = scan_plugins(plugins);
        ASSERT_FALSE(s.result.ok());
        EXPECT_EQ(s.result.error().code, "PERMISSION_FAILURE");
        EXPECT_EQ(s.result.error().message, "Tallowbox cannot read a Valheim plugin directory.");
        EXPECT_TRUE(s.mods.empty());
    }
    // The same step fails for another reason, which has to give a different code and message.
    ScopedFsFault fault(FsStep::kList, plugins, std::errc::io_error);
    auto s = scan_plugins(plugins);
    ASSERT_FALSE(s.result.ok());
    EXPECT_EQ(s.result.error().code, "FILE_UNREADABLE");
    EXPECT_EQ(s.result.error().message, "A Valheim plugin directory is unreadable.");
}

TEST(ScanValheimPlugins, UnreadableSubfolderCountsAsEmpty) {
    testing::TempDir dir;
    fs::path plugins = dir / "plugins";
    touch(plugins / "Pack/inner/Hidden.dll");
    // Only the inner folder fails to list. The error is absorbed, and Pack gets the same warning
    // as a folder without plugins.
    ScopedFsFault fault(FsStep::kList, plugins / "Pack/inner", std::errc::permission_denied);
    auto s = scan_plugins(plugins);
    ASSERT_TRUE(s.result.ok());
    EXPECT_TRUE(s.mods.empty());
    ASSERT_EQ(s.warnings.size(), 1u);
    EXPECT_EQ(s.warnings[0].message, "Plugin folder 'Pack' contains no .dll plugin.");
}

TEST(CollectValheimLogSources, ReportsOnlyExistingFiles) {
    testing::TempDir dir;
    touch(dir / "Player.log");
    fs::create_directories(dir / "LogOutput.log");  // a folder is not a log
    const LogSourceEntry table[] = {kValheimPlayerLog, kBepInExLog};
    EXPECT_EQ(collect_valheim_log_sources(dir.path(), table),
              (std::vector<RuntimeLogSource>{
                  {"valheim-player-log", "Player log", (dir / "Player.log").string(), "unity-text"}}));
}

}  // namespace
}  // namespace tallowbox
