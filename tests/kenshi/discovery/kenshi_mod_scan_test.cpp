/*
 * Checks the scan that turns a root of mod folders into mod records and warnings, together with
 * two helpers called directly: one collects module files, the other reduces declared native
 * libraries to bare file names. Cases lay out a small tree in a temporary folder, scan it and
 * compare the records. Each module file found in a mod folder becomes a record of its own, and an
 * RE_Kenshi.json beside it adds requirements, native extensions and diagnostics. The scan delivers
 * its findings through vectors passed in by the caller and returns only success or an error.
 */
#include <gtest/gtest.h>

#include "core/files/fs_error.h"
#include "kenshi/discovery/kenshi_mod_scan.h"
#include "support/diagnostic_codes.h"
#include "support/temp_dir.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;

struct Scan {
    std::vector<InstalledMod> mods;
    std::vector<Diagnostic> warnings;
};

// The defaults describe a native mods folder searched one level below each mod folder. Success is
// expected here, so the case for a root that cannot be listed calls the scan itself.
Scan scan(const fs::path& root, ModSource source = ModSource::kNative, std::size_t depth = 1) {
    Scan out;
    auto result = scan_kenshi_mod_root(root, source, depth, out.mods, out.warnings);
    EXPECT_TRUE(result.ok());
    return out;
}

using testing::codes;

// A root that does not exist is a success with nothing found, unlike one that exists but cannot be
// listed.
TEST(KenshiModScan, MissingRootYieldsNothing) {
    testing::TempDir dir;
    auto result = scan(dir / "mods");
    EXPECT_TRUE(result.mods.empty());
    EXPECT_TRUE(result.warnings.empty());
}

TEST(KenshiModScan, ModuleFilesByDepthAndExtension) {
    testing::TempDir dir;
    auto folder = dir / "Pack";
    // The extension is compared without regard to case and must be the last one, which rules out
    // x.mod.disabled, x.mods and x.mo. The folder z.mod is not a module itself, but it is searched
    // like any other folder.
    for (auto name :
         {"a.mod", "sub/b.MOD", "sub/deeper/c.mod", "x.mod.disabled", "x.mods", "x.mo", "z.mod/inner.mod"}) {
        testing::write_file(folder / name, "");
    }
    // The limit counts folder levels below the mod folder: sub/b.MOD is one level down and found,
    // sub/deeper/c.mod is two down and needs a limit of 2. The comparison also fixes the order,
    // which is that of the paths.
    std::vector<fs::path> limit1 = {folder / "a.mod", folder / "sub" / "b.MOD", folder / "z.mod" / "inner.mod"};
    EXPECT_EQ(collect_mod_files(folder, 1), limit1);
    std::vector<fs::path> limit2 = {folder / "a.mod", folder / "sub" / "b.MOD", folder / "sub" / "deeper" / "c.mod",
                                    folder / "z.mod" / "inner.mod"};
    EXPECT_EQ(collect_mod_files(folder, 2), limit2);
}

TEST(KenshiModScan, OneModPerModule) {
    testing::TempDir dir;
    testing::write_file(dir / "mods" / "Pack" / "b.mod", "");
    testing::write_file(dir / "mods" / "Pack" / "sub" / "a.mod", "");
    testing::write_file(dir / "mods" / "loose.mod", "");
    auto result = scan(dir / "mods");
    // Two modules in one folder give two records, while loose.mod lies directly in the root,
    // outside any mod folder, and gives none.
    ASSERT_EQ(result.mods.size(), 2u);
    const auto& mod = result.mods[0];
    EXPECT_EQ(mod.id, "native:Pack:b.mod");
    EXPECT_EQ(mod.display_name, "b");
    EXPECT_EQ(mod.module_filename, "b.mod");
    EXPECT_EQ(mod.location, (dir / "mods" / "Pack").string());
    EXPECT_EQ(mod.source, ModSource::kNative);
    EXPECT_FALSE(mod.enabled);
    EXPECT_EQ(mod.load_order_position, std::nullopt);
    EXPECT_TRUE(mod.runtime_requirements.empty());
    // Order follows the path inside the folder, so b.mod precedes sub/a.mod. The id is built from
    // source, mod folder and file name and leaves the subfolder out; the location is likewise the
    // mod folder.
    EXPECT_EQ(result.mods[1].id, "native:Pack:a.mod");
    EXPECT_EQ(result.mods[1].location, mod.location);
}

// What a replace keeps in the mods folder while it runs, or leaves when killed (its new copy, the
// old folder set aside, a temporary), is no mod.
TEST(KenshiModScan, FoldersThisProgramKeepsForItselfAreNoMods) {
    testing::TempDir dir;
    for (auto folder : {"Dark", ".tallowbox-new-a1b2c3", ".tallowbox-old-d4e5f6"}) {
        testing::write_file(dir / "mods" / folder / "Dark.mod", "");
    }
    fs::create_directories(dir / "mods" / ".tallowbox-tmp-g7h8i9");
    auto result = scan(dir / "mods");
    ASSERT_EQ(result.mods.size(), 1u);
    EXPECT_EQ(result.mods[0].id, "native:Dark:Dark.mod");
    // An ordinary folder without a module would bring a warning, so the empty temporary folder
    // shows that these names are skipped before that check.
    EXPECT_TRUE(result.warnings.empty());
}

TEST(KenshiModScan, WorkshopModulesCarryTheirSource) {
    testing::TempDir dir;
    testing::write_file(dir / "233860" / "123" / "m.mod", "");
    auto result = scan(dir / "233860", ModSource::kSteamWorkshop, 2);
    ASSERT_EQ(result.mods.size(), 1u);
    // The id prefix follows the source argument, and the middle part is the name of the mod
    // folder.
    EXPECT_EQ(result.mods[0].id, "steam-workshop:123:m.mod");
    EXPECT_EQ(result.mods[0].source, ModSource::kSteamWorkshop);
}

TEST(KenshiModScan, FolderWithoutModuleOnlyWarns) {
    testing::TempDir dir;
    // Metadata alone does not make a mod. With no record to attach it to, the diagnostic goes to
    // the scan's own warnings.
    testing::write_file(dir / "mods" / "Empty" / "RE_Kenshi.json", "{}");
    auto result = scan(dir / "mods");
    EXPECT_TRUE(result.mods.empty());
    ASSERT_EQ(result.warnings.size(), 1u);
    EXPECT_EQ(result.warnings[0], (Diagnostic{"MOD_MODULE_MISSING", DiagnosticSeverity::kWarning,
                                              "Mod folder 'Empty' contains no .mod module."}));
}

TEST(KenshiModScan, ReKenshiMetadata) {
    struct Case {
        std::string file_name;
        std::string content;
        std::vector<NativeExtension> extensions;
        std::vector<std::string> codes;
        std::string last_message;
    };
    // Only strings inside arrays are taken: the first case drops the number 3 and ignores
    // "Plugins" because it is a plain string. That declares a.dll and leaves B.DLL as the one
    // undeclared library. In the second, x/b.dll covers B.DLL by file name without regard to case,
    // leaving a.dll. An array at the top level is accepted but declares nothing, so both count.
    const std::vector<Case> cases = {
        {"RE_Kenshi.json",
         R"({"PreloadPlugins":["a.dll",3],"Plugins":"b.dll"})",
         {{"preload", "a.dll"}},
         {"RE_KENSHI_REQUIRED", "NATIVE_CODE", "UNDECLARED_NATIVE_CODE"},
         "This mod folder includes 1 native DLL not declared in RE_Kenshi.json."},
        {"re_kenshi.JSON",
         R"({"Plugins":["x/b.dll","c.dll"]})",
         {{"plugin", "x/b.dll"}, {"plugin", "c.dll"}},
         {"RE_KENSHI_REQUIRED", "NATIVE_CODE", "UNDECLARED_NATIVE_CODE"},
         "This mod folder includes 1 native DLL not declared in RE_Kenshi.json."},
        {"RE_Kenshi.json",
         "[]",
         {},
         {"RE_KENSHI_REQUIRED", "UNDECLARED_NATIVE_CODE"},
         "This mod folder includes 2 native DLLs not declared in RE_Kenshi.json."},
        {"RE_Kenshi.json", "\xEF\xBB\xBF{}", {}, {"RE_KENSHI_CONFIG_MALFORMED", "UNDECLARED_NATIVE_CODE"}, ""},
        {"RE_Kenshi.json", "{} x", {}, {"RE_KENSHI_CONFIG_MALFORMED", "UNDECLARED_NATIVE_CODE"}, ""},
        {"RE_Kenshi.json", "{\"a\":\"\xFF\"}", {}, {"RE_KENSHI_CONFIG_UNREADABLE", "UNDECLARED_NATIVE_CODE"}, ""},
    };
    for (const auto& c : cases) {
        testing::TempDir dir;
        auto folder = dir / "mods" / "Native";
        testing::write_file(folder / "n.mod", "");
        testing::write_file(folder / "B.DLL", "");
        testing::write_file(folder / "a.dll", "");
        // A library in a subfolder is not counted; otherwise each total above would be one higher.
        testing::write_file(folder / "deep" / "d.dll", "");
        testing::write_file(folder / c.file_name, c.content);
        auto result = scan(dir / "mods");
        ASSERT_EQ(result.mods.size(), 1u) << c.content;
        const auto& mod = result.mods[0];
        // The requirement follows from the metadata file being there, so it holds even when the
        // content cannot be parsed or decoded.
        EXPECT_EQ(mod.runtime_requirements, std::vector<std::string>{"re-kenshi"});
        EXPECT_EQ(mod.native_extensions, c.extensions) << c.content;
        EXPECT_EQ(codes(mod.diagnostics), c.codes) << c.content;
        // An empty last_message leaves the wording unchecked.
        if (!c.last_message.empty()) {
            EXPECT_EQ(mod.diagnostics.back().message, c.last_message);
        }
    }
}

TEST(KenshiModScan, NativeCodeCountsAndSizeLimit) {
    testing::TempDir dir;
    auto folder = dir / "mods" / "Native";
    testing::write_file(folder / "n.mod", "");
    testing::write_file(folder / "RE_Kenshi.json", R"({"PreloadPlugins":["a.dll","b.dll"]})");
    // Copying the diagnostics keeps them alive after the temporary Scan is gone. Index 0 holds the
    // requirement notice, so the native code message is at 1.
    auto declared = scan(dir / "mods").mods[0].diagnostics;
    EXPECT_EQ(declared[1].message, "RE_Kenshi will load 2 declared native extensions for this mod.");

    // Two bytes for the braces plus 2,097,150 spaces make exactly 2 MiB, which is still read, and
    // trailing spaces are valid JSON. One more space makes the file unreadable rather than
    // malformed.
    std::string padded = "{}" + std::string(2'097'152 - 2, ' ');
    testing::write_file(folder / "RE_Kenshi.json", padded);
    EXPECT_EQ(codes(scan(dir / "mods").mods[0].diagnostics), std::vector<std::string>{"RE_KENSHI_REQUIRED"});
    testing::write_file(folder / "RE_Kenshi.json", padded + " ");
    EXPECT_EQ(codes(scan(dir / "mods").mods[0].diagnostics), std::vector<std::string>{"RE_KENSHI_CONFIG_UNREADABLE"});
}

TEST(KenshiModScan, AFolderNamedLikeTheMetadataIsIgnored) {
    testing::TempDir dir;
    testing::write_file(dir / "mods" / "M" / "m.mod", "");
    // Only a file counts as metadata; a directory of that name adds neither a requirement nor a
    // diagnostic.
    fs::create_directories(dir / "mods" / "M" / "RE_Kenshi.json");
    auto result = scan(dir / "mods");
    EXPECT_TRUE(result.mods[0].runtime_requirements.empty());
    EXPECT_TRUE(result.mods[0].diagnostics.empty());
}

TEST(KenshiModScan, DeclaredNames) {
    // Each path is cut to its last part and lowercased, with both slash and backslash as
    // separators, so x\Bar.dll gives bar.dll. A trailing slash is ignored, which makes "dir/" into
    // dir, while ".." and the empty string give no name.
    std::vector<NativeExtension> extensions = {{"plugin", "plugins/Foo.DLL"},
                                               {"plugin", R"(x\Bar.dll)"},
                                               {"plugin", "dir/"},
                                               {"plugin", ".."},
                                               {"plugin", ""}};
    EXPECT_EQ(declared_native_file_names(extensions), (std::set<std::string>{"bar.dll", "dir", "foo.dll"}));
}

TEST(KenshiModScan, UnlistableRootFails) {
    struct Case {
        std::errc error;
        std::string_view code;
        std::string_view message;
    };
    const Case cases[] = {
        {std::errc::permission_denied, "PERMISSION_FAILURE", "Tallowbox cannot read a Kenshi mod directory."},
        {std::errc::io_error, "FILE_UNREADABLE", "A Kenshi mod directory is unreadable."},
    };
    for (const auto& c : cases) {
        testing::TempDir dir;
        // The folder must exist for the listing to be reached, since a missing root returns early
        // with success.
        fs::create_directories(dir / "mods");
        ScopedFsFault fault(FsStep::kList, dir / "mods", c.error);
        std::vector<InstalledMod> mods;
        std::vector<Diagnostic> warnings;
        auto result = scan_kenshi_mod_root(dir / "mods", ModSource::kNative, 1, mods, warnings);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().code, c.code);
        EXPECT_EQ(result.error().message, c.message);
    }
}

}  // namespace
}  // namespace tallowbox
