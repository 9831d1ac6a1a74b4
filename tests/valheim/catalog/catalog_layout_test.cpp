/*
 * Checks how an already extracted package is recognised and copied into a profile's BepInEx
 * folder, with no server or archive involved. Most tests fill a LayoutInstall with package files
 * and sometimes existing profile files, call run(), then compare the outcome and the workspace on
 * disk. The others call find_package_root and copy_package_tree directly. Failures are provoked
 * with injected file-step faults, symbolic links and special files, and the tests pin both the
 * error code and the text, since the code tells a bad package from a profile that cannot be
 * written.
 */
#include <gtest/gtest.h>

#include <future>
#include <map>
#include <string>

#include "core/display_path.h"
#include "core/files/disk_full.h"
#include "core/files/fs_error.h"
#include "support/special_files.h"
#include "support/temp_dir.h"
#include "valheim/catalog/catalog_layout.h"

namespace tallowbox::valheim {
namespace {

namespace fs = std::filesystem;

// Package and workspace sit side by side in one temporary folder, and neither exists until a test
// writes into it or an install creates it. run() can be called again on the same folders, which is
// how a repeated install is tested. The dir member must stay first, as the two paths are built
// from it.
struct LayoutInstall {
    testing::TempDir dir;
    fs::path extracted = dir / "extracted";
    fs::path workspace = dir / "profile";
    void add(const std::string& relative, const std::string& content = "x") {
        testing::write_file(extracted / relative, content);
    }
    Result<PackageInstallOutcome> run() { return install_extracted_package(extracted, workspace); }
};

TEST(CatalogLayout, PluginPackagesInEveryLayout) {
    struct Case {
        const char* layout;
        std::vector<std::string> files;
        std::vector<std::string> folders;    // expected plugin folders
        std::vector<std::string> installed;  // files expected under BepInEx/
    };
    // Plugin folders are expected in sorted order: Foo.DLL is listed before Bar.dll, yet the
    // answer is Bar, Foo. A loose DLL gets a folder named after its stem, so Foo.DLL lands in
    // plugins/Foo/Foo.DLL. Folder names match in any case but are written in the standard
    // spelling, so bepinex/CONFIG/mod.cfg becomes BepInEx/config/mod.cfg. In the bare layout,
    // Other is installed although it holds no DLL, and in the last case A.dll and the folder A
    // give one entry, A.
    const Case cases[] = {
        {"BepInEx/plugins",
         {"BepInEx/plugins/Mod/Mod.dll", "BepInEx/config/mod.cfg", "BepInEx/config/MonsterLabZ/BlackSpider/x.json"},
         {"Mod"},
         {"plugins/Mod/Mod.dll", "config/mod.cfg", "config/MonsterLabZ/BlackSpider/x.json"}},
        {"plugins",
         {"plugins/Mod/Mod.dll", "config/mod.cfg", "config/Translations/en/a.yml", "README.md"},
         {"Mod"},
         {"plugins/Mod/Mod.dll", "config/mod.cfg", "config/Translations/en/a.yml"}},
        {"bare folder",
         {"Mod/Mod.dll", "Mod/Mod.log", "Other/a.txt"},
         {"Mod", "Other"},
         {"plugins/Mod/Mod.dll", "plugins/Mod/Mod.log", "plugins/Other/a.txt"}},
        {"loose DLLs",
         {"Foo.DLL", "Bar.dll", "readme.txt"},
         {"Bar", "Foo"},
         {"plugins/Foo/Foo.DLL", "plugins/Bar/Bar.dll"}},
        {"one wrapping folder",
         {"MyMod/plugins/Mod/Mod.dll", "MyMod/config/mod.cfg"},
         {"Mod"},
         {"plugins/Mod/Mod.dll", "config/mod.cfg"}},
        {"only a plugins folder", {"plugins/Mod/Mod.dll"}, {"Mod"}, {"plugins/Mod/Mod.dll"}},
        {"other case",
         {"bepinex/Plugins/Mod/Mod.dll", "bepinex/CONFIG/mod.cfg"},
         {"Mod"},
         {"plugins/Mod/Mod.dll", "config/mod.cfg"}},
        {"a DLL and a folder of the same name", {"A.dll", "A/extra.txt"}, {"A"}, {"plugins/A/extra.txt"}},
    };
    for (const auto& c : cases) {
        LayoutInstall install;
        // Each file holds its own relative path as its content.
        for (const auto& file : c.files) install.add(file, file);
        auto outcome = install.run();
        ASSERT_TRUE(outcome.ok()) << c.layout << ": " << outcome.error().message;
        EXPECT_FALSE(outcome->already_installed);
        EXPECT_EQ(outcome->kind, "plugins");
        EXPECT_EQ(outcome->plugin_folders, c.folders) << c.layout;
        // Only missing files are caught here; a file installed beyond the expected list would
        // pass.
        for (const auto& file : c.installed) {
            EXPECT_TRUE(fs::is_regular_file(install.workspace / "BepInEx" / file)) << c.layout << ": " << file;
        }
        // The loose DLL case includes readme.txt, and a folder named after its stem would mean it
        // was handled like a DLL.
        EXPECT_FALSE(fs::exists(install.workspace / "BepInEx/plugins/readme")) << c.layout;
    }
}

TEST(CatalogLayout, PackagesWithoutPlugins) {
    {
        // Nothing here resembles a known layout, so the error explains which layouts are accepted.
        LayoutInstall install;
        install.add("readme.txt");
        auto outcome = install.run();
        ASSERT_FALSE(outcome.ok());
        EXPECT_EQ(outcome.error().code, "CATALOG_LAYOUT");
        EXPECT_EQ(outcome.error().message,
                  "Valheim plugin packages must include DLLs under plugins/, BepInEx/plugins/, or a simple mod "
                  "folder.");
    }
    // Here the plugins folder makes the layout recognisable, but it holds no DLL, so the second,
    // different message is due.
    LayoutInstall install;
    install.add("plugins/notes.txt");
    install.add("config/kept.cfg", "cfg");
    auto outcome = install.run();
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().message, "That package did not contain any Valheim plugins to install.");
    // Refused whole: not even its configuration is put in.
    EXPECT_FALSE(fs::exists(install.workspace / "BepInEx/config/kept.cfg"));
}

TEST(CatalogLayout, RuntimePackageInstallsOnceAndKeepsAnInstalledRuntime) {
    LayoutInstall install;
    install.add("BepInEx/core/BepInEx.Preloader.dll", "new");
    install.add("BepInEx/patchers/p.dll", "patch");
    // A core folder without BepInEx.Preloader.dll does not count as an installed runtime, so the
    // first run goes ahead and replaces that folder whole, dropping old.dll.
    testing::write_file(install.workspace / "BepInEx/core/old.dll", "old");
    auto first = install.run();
    ASSERT_TRUE(first.ok()) << first.error().message;
    EXPECT_FALSE(first->already_installed);
    EXPECT_EQ(first->kind, "runtime");
    EXPECT_TRUE(first->plugin_folders.empty());
    EXPECT_FALSE(fs::exists(install.workspace / "BepInEx/core/old.dll"));
    EXPECT_EQ(testing::read_file_text(install.workspace / "BepInEx/patchers/p.dll"), "patch");

    // Changes the package between the runs. Finding "new" afterwards proves that the second run
    // copied nothing over the installed runtime.
    install.add("BepInEx/core/BepInEx.Preloader.dll", "newer");
    auto second = install.run();
    ASSERT_TRUE(second.ok());
    EXPECT_TRUE(second->already_installed);
    EXPECT_EQ(testing::read_file_text(install.workspace / "BepInEx/core/BepInEx.Preloader.dll"), "new");
}

TEST(CatalogLayout, AnInstalledPluginFolderIsReplacedWholeAndOtherConfigsStay) {
    LayoutInstall install;
    install.add("plugins/Mod/new.dll");
    install.add("config/shared.cfg", "package");
    // Plugin folders and configuration follow different rules: stale.dll must vanish because Mod
    // is replaced as a unit, while configuration is merged file by file. The package wins for
    // shared.cfg, and own.cfg, which it does not bring, stays.
    testing::write_file(install.workspace / "BepInEx/plugins/Mod/stale.dll", "stale");
    testing::write_file(install.workspace / "BepInEx/config/shared.cfg", "profile");
    testing::write_file(install.workspace / "BepInEx/config/own.cfg", "own");
    ASSERT_TRUE(install.run().ok());
    EXPECT_FALSE(fs::exists(install.workspace / "BepInEx/plugins/Mod/stale.dll"));
    EXPECT_TRUE(fs::exists(install.workspace / "BepInEx/plugins/Mod/new.dll"));
    EXPECT_EQ(testing::read_file_text(install.workspace / "BepInEx/config/shared.cfg"), "package");
    EXPECT_EQ(testing::read_file_text(install.workspace / "BepInEx/config/own.cfg"), "own");
}

// A link out of the package's configuration folder or out of the profile's is refused, and the
// install leaves the profile and what the link leads to as they were.
TEST(CatalogLayout, AConfigurationLinkLeadingOutIsRefused) {
    struct Case {
        const char* what;
        bool in_package;
        std::string code, message;
    };
    const Case cases[] = {
        {"the package's", true, "CATALOG_LAYOUT",
         "The package holds a symbolic link out of its configuration folder: MonsterLabZ."},
        {"the profile's", false, "PROFILE_WRITE",
         "The profile's configuration folder holds a symbolic link out of it: MonsterLabZ. Remove the link, then try "
         "again."},
    };
    for (const auto& c : cases) {
        LayoutInstall install;
        install.add("plugins/Mod/Mod.dll");
        install.add("config/MonsterLabZ/BlackSpider/x.json", "package");
        // Has the same relative path below the link as the package's file. An install that wrote
        // through the profile's link would turn "elsewhere" into "package" here.
        testing::write_file(install.dir / "outside/BlackSpider/x.json", "elsewhere");
        const auto link = c.in_package ? install.extracted / "config/MonsterLabZ"
                                       : install.workspace / "BepInEx/config/MonsterLabZ";
        // For the package's case add() has already made a real folder at this path, and a link
        // cannot be created over it. For the profile's case there is nothing to remove.
        fs::remove_all(link);
        fs::create_directories(link.parent_path());
        fs::create_directory_symlink(install.dir / "outside", link);
        // Taken once the link is in place and over the whole temporary folder, so the comparison
        // covers the package, the profile and the outside folder together.
        const auto before = testing::contents_at(install.dir.path());
        auto outcome = install.run();
        ASSERT_FALSE(outcome.ok()) << c.what;
        EXPECT_EQ(outcome.error().code, c.code) << c.what;
        EXPECT_EQ(outcome.error().message, c.message) << c.what;
        EXPECT_EQ(testing::contents_at(install.dir.path()), before) << c.what;
    }
}

TEST(CatalogLayout, RootUnwrapsOnlyAPlainSingleFolder) {
    LayoutInstall install;
    // The only top-level folder is plugins itself. Unwrapping it like a wrapper would make Mod the
    // top level and lose the layout.
    install.add("plugins/Mod/a.dll");
    auto root = find_package_root(install.extracted);
    ASSERT_TRUE(root.ok());
    EXPECT_EQ(*root, install.extracted);
    // Declared after the successful call, so that only the second lookup meets the failing folder
    // listing.
    ScopedFsFault fault(FsStep::kList, install.extracted, std::errc::io_error);
    auto failed = find_package_root(install.extracted);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().code, "CATALOG_ARCHIVE");
    EXPECT_EQ(failed.error().message, "Cannot read the extracted package.");
}

TEST(CatalogLayout, CopyDoesNotFollowALinkBackIntoItsOwnPath) {
    testing::TempDir dir;
    testing::write_file(dir / "src/Mod/a.dll", "a");
    // This link leads to one of its own parent folders, so following it would go round without
    // end: Mod, loop, Mod, loop.
    fs::create_directory_symlink(dir / "src", dir / "src/Mod/loop");
    testing::write_file(dir / "outside/b.txt", "b");
    // This link leads to a folder that is not on its own path, so it is followed and b.txt arrives
    // in the copy.
    fs::create_directory_symlink(dir / "outside", dir / "src/Mod/linked");
    ASSERT_TRUE(copy_package_tree(dir / "src", dir / "dst").ok());
    EXPECT_TRUE(fs::is_regular_file(dir / "dst/Mod/a.dll"));
    EXPECT_FALSE(fs::exists(dir / "dst/Mod/loop"));
    EXPECT_EQ(testing::read_file_text(dir / "dst/Mod/linked/b.txt"), "b");
}

TEST(CatalogLayout, CopyFailuresAreProfileWrites) {
    testing::TempDir dir;
    testing::write_file(dir / "src/a.dll", "a");
    {
        // The inner block ends this fault before the next one is set, so the two failures cannot
        // mix. A full disk adds the no-space advice to the message, while the plain I/O error
        // below gives the bare sentence.
        ScopedFsFault fault(FsStep::kCopy, dir / "dst", std::errc::no_space_on_device);
        auto result = copy_package_tree(dir / "src", dir / "dst");
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().code, "PROFILE_WRITE");
        EXPECT_EQ(result.error().message,
                  "Tallowbox cannot copy a package file into this profile. " + no_space_left(dir / "dst"));
    }
    ScopedFsFault fault(FsStep::kCreateDir, dir / "dst", std::errc::io_error);
    EXPECT_EQ(copy_package_tree(dir / "src", dir / "dst").error().message,
              "Tallowbox cannot create folders in this profile.");
}

// A package's named pipe, socket or device, in a plugin folder or as a loose DLL, fails the install
// naming it, before anything waits on it, and leaves the workspace as it was.
TEST(CatalogLayout, APipeSocketOrDeviceInThePackageFailsTheInstallNamingIt) {
    for (auto kind : testing::kSpecialFiles) {
        for (const char* place : {"plugins/Mod/strange", "plugins/Strange.dll"}) {
            const std::string what = testing::special_file_name(kind) + " at " + place;
            LayoutInstall install;
            // A proper DLL makes the package installable otherwise, so the failure can only come
            // from the special file.
            install.add("plugins/Mod/Mod.dll");
            testing::write_file(install.workspace / "BepInEx/config/kept.cfg", "kept");
            const auto strange = install.extracted / place;
            // Device nodes usually need extra rights, so only that kind may be skipped; failing to
            // make a pipe or a socket fails the test.
            if (!testing::make_special_file(strange, kind)) {
                ASSERT_EQ(kind, testing::SpecialFile::kDevice) << what;
                continue;  // no right to make device nodes here
            }
            // Opening a named pipe with no writer can block for good, so the install runs on its
            // own thread and a wrong open need not hang the test itself.
            auto result = testing::answer_without_waiting_on(
                std::async(std::launch::async, [&] { return install.run(); }), strange);
            ASSERT_FALSE(result.ok()) << what;
            EXPECT_EQ(result.error().code, "CATALOG_LAYOUT") << what;
            EXPECT_EQ(result.error().message, "Tallowbox cannot copy package files: " + display_path(strange) +
                                                  " is a named pipe, socket or device, not a file.")
                << what;
            // Comparing the full map also rules out leftovers: even an empty BepInEx/plugins
            // folder would be one entry too many.
            EXPECT_EQ(
                testing::contents_at(install.workspace),
                (std::map<std::string, std::string>{
                    {"BepInEx", "<folder>"}, {"BepInEx/config", "<folder>"}, {"BepInEx/config/kept.cfg", "kept"}}))
                << what;
        }
    }
}

}  // namespace
}  // namespace tallowbox::valheim
