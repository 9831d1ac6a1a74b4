/*
 * Imports BepInEx source folders, built in a temporary directory, into a pack library and checks
 * the answer, the error codes and the folders left on disk. A test fills the source first, since
 * the import reads it, and then changes the source, the library or the file system before
 * importing again. Failures are provoked with ScopedFsFault, which lasts for a scope and names a
 * step, a path and an error. The rule behind many of the tests is that a pack is replaced whole or
 * stays as it was, with a .staging or .previous folder beside it being a trace of an import that
 * was cut short.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/files/fs_error.h"
#include "app/app_storage.h"
#include "support/temp_dir.h"
#include "valheim/packs/pack_fixture.h"
#include "valheim/packs/pack_import.h"
#include "valheim/packs/pack_library.h"
#include "valheim/packs/pack_manifest.h"

namespace tallowbox::valheim {
namespace {

namespace fs = std::filesystem;

// What a test works with: one temporary folder holding the data folder and, beside it, the source.
// Members are initialised in the order written, and storage and source are both built from dir, so
// dir must stay first; it is also destroyed last. The source folder is not created here, which
// lets a test import one that does not exist.
struct Library {
    testing::TempDir dir;
    std::unique_ptr<AppStorage> storage = make_app_storage(dir / "data");
    fs::path source = dir / "source";
    // This is where the library belongs, not a promise that it exists: a refused import can leave
    // the folder unmade.
    fs::path packs() const { return storage->valheim.packs_dir; }
    // The name is handed on unchanged, so trimming it and turning it into a folder name is the
    // work of the import under test.
    Result<ValheimPackImportResult> import(const std::string& name) {
        return import_pack_folder(storage->valheim.packs_dir, source.string(), name);
    }
};

TEST(PackImport, CopiesTheRuntimePluginsAndConfigUnderTheSlugWithItsManifest) {
    Library l;
    testing_packs::make_bepinex_source(l.source);
    // The outer spaces go and the inner one becomes a hyphen in the id: the name is "My Pack" and
    // the folder my-pack.
    auto result = l.import("  My Pack ");
    ASSERT_TRUE(result.ok()) << result.error().message;
    auto pack = l.packs() / "my-pack";
    EXPECT_TRUE(result->created);
    EXPECT_EQ(result->pack_path, pack.string());
    EXPECT_TRUE(result->conflicts.empty());
    EXPECT_EQ(result->pack.id, "my-pack");
    EXPECT_EQ(result->pack.name, "My Pack");
    EXPECT_EQ(result->pack.version, "local");
    EXPECT_EQ(result->pack.source_kind, "local-folder");
    // Their .dll files are no .NET assemblies, which declare no plugin; the loose one is not listed.
    const std::vector<PackPlugin> none;
    EXPECT_EQ(result->pack.mods, (std::vector<PackMod>{{"author-mod-name", "ModName", "Author-ModName", none},
                                                       {"zeta", "zeta", "zeta", none}}));
    // Just the files directly in config are listed. The nested one is copied, as checked below,
    // but does not appear here.
    EXPECT_EQ(result->pack.config_files, (std::vector<std::string>{"A.cfg", "b.cfg"}));
    // The source has no manifest of its own to take game versions from.
    EXPECT_FALSE(result->pack.compatible_game_versions);

    // The layout changes on the way in: core and patchers go below runtime/BepInEx, while plugins
    // and config become folders of the pack itself.
    EXPECT_TRUE(fs::is_regular_file(pack / "runtime/BepInEx/core/BepInEx.Preloader.dll"));
    EXPECT_TRUE(fs::is_regular_file(pack / "runtime/BepInEx/patchers/Patcher.dll"));
    EXPECT_TRUE(fs::is_regular_file(pack / "plugins/Loose.dll"));
    // The zeta plugin is among the mods above, so the cache folder is skipped inside a plugin that
    // is otherwise kept.
    EXPECT_FALSE(fs::exists(pack / "plugins/zeta/cache"));
    EXPECT_TRUE(fs::is_regular_file(pack / "config" / testing_packs::kNestedConfig));
    EXPECT_FALSE(fs::exists(pack / "runtime/BepInEx/LogOutput.log"));
    EXPECT_FALSE(fs::exists(l.packs() / "my-pack.staging"));

    // Reading the file back and comparing it with the answer catches a field that is lost in
    // writing or in parsing.
    auto on_disk = read_pack_manifest(pack / "tallowbox-pack.json");
    ASSERT_TRUE(on_disk.ok());
    EXPECT_EQ(*on_disk, result->pack);
}

TEST(PackImport, ASourceWithoutOptionalPartsGivesEmptyLists) {
    Library l;
    // The core folder has no switch and is still written; the three parts turned off here are the
    // optional ones.
    testing_packs::make_bepinex_source(l.source, {.patchers = false, .plugins = false, .config = false});
    auto result = l.import("Bare");
    ASSERT_TRUE(result.ok()) << result.error().message;
    EXPECT_TRUE(result->pack.mods.empty());
    EXPECT_TRUE(result->pack.config_files.empty());
    EXPECT_FALSE(fs::exists(l.packs() / "bare/runtime/BepInEx/patchers"));
}

TEST(PackImport, KeepsTheGameBuildsTheFolderDeclaresInItsOwnManifest) {
    using Texts = std::optional<std::vector<std::string>>;
    // The id and source kind differ from those the import gives, so either of them leaking in from
    // this manifest would show in the checks below.
    PackManifest exported{1,
                          "other-id",
                          "Exported",
                          "2.0",
                          "valheim",
                          "bepinex",
                          "catalog",
                          {},
                          {},
                          std::vector<std::string>{"0.218.15"},
                          std::vector<std::string>{"100", "101"}};
    struct Case {
        const char* what;
        std::string file;
        Texts versions;
        Texts builds;
    };
    // The lists are taken one by one: an object with just one of them and an unknown key still
    // yields that one. Text that is not JSON, or a list of the wrong type such as [100], counts as
    // nothing declared and does not fail the import.
    const Case cases[] = {
        {"a whole manifest", manifest_file_text(exported), exported.compatible_game_versions,
         exported.compatible_steam_build_ids},
        {"only the builds", R"({"compatibleSteamBuildIds":["100"],"note":"x"})", std::nullopt,
         std::vector<std::string>{"100"}},
        {"not JSON", "{compatible", std::nullopt, std::nullopt},
        {"lists of numbers", R"({"compatibleSteamBuildIds":[100]})", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        Library l;
        testing_packs::make_bepinex_source(l.source);
        testing::write_file(l.source / kPackManifestFileName, c.file);
        auto result = l.import("My Pack");
        ASSERT_TRUE(result.ok()) << c.what << ": " << result.error().message;
        EXPECT_EQ(result->pack.compatible_game_versions, c.versions) << c.what;
        EXPECT_EQ(result->pack.compatible_steam_build_ids, c.builds) << c.what;
        // Everything else is this import's own.
        EXPECT_EQ(result->pack.id, "my-pack") << c.what;
        EXPECT_EQ(result->pack.source_kind, "local-folder") << c.what;
        auto on_disk = read_pack_manifest(l.packs() / "my-pack" / kPackManifestFileName);
        ASSERT_TRUE(on_disk.ok()) << c.what;
        EXPECT_EQ(*on_disk, result->pack) << c.what;
    }
}

TEST(PackImport, ReimportReplacesThePackWhole) {
    Library l;
    testing_packs::make_bepinex_source(l.source);
    ASSERT_TRUE(l.import("My Pack").ok());
    fs::remove_all(l.source / "BepInEx/config");
    fs::remove_all(l.source / "BepInEx/plugins/zeta");
    // "my_pack" and "My Pack" both become my-pack, so this is a second import of the same pack and
    // created is false.
    auto again = l.import("my_pack");
    ASSERT_TRUE(again.ok());
    EXPECT_FALSE(again->created);
    // Copying the new files over the old folder would leave this and the zeta plugin behind.
    EXPECT_FALSE(fs::exists(l.packs() / "my-pack/config"));
    EXPECT_FALSE(fs::exists(l.packs() / "my-pack/plugins/zeta"));
    EXPECT_EQ(again->pack.mods.size(), 1u);
    EXPECT_FALSE(fs::exists(l.packs() / "my-pack.previous"));
}

// A pack folder is copied as what it holds: a link out of it (a pack could carry one to
// /etc/passwd or ~/.ssh) refuses the pack by name, and so does a second name of a file the pack
// already holds; links within it keep being followed.
TEST(PackImport, ALinkOutOfThePackFolderRefusesThePackByName) {
    struct Case {
        std::string what;
        // Changes the source after it is built. The second argument is a folder beside the source,
        // which stands for the user's files.
        void (*arrange)(const fs::path& source, const fs::path& outside);
        std::vector<std::string> links;  // the one named, relative to the source: any of these
        // Empty when the import is expected to succeed.
        std::string code;
        std::string message;  // after the link's path
    };
    const Case cases[] = {
        {"a link to a file outside",
         [](const fs::path& source, const fs::path& outside) {
             fs::create_symlink(outside / "passwd", source / "BepInEx/plugins/Good/passwd.dll");
         },
         {"BepInEx/plugins/Good/passwd.dll"},
         "INVALID_PACK",
         "The pack folder holds a symbolic link to a file outside it: "},
        {"a link to a folder outside",
         [](const fs::path& source, const fs::path& outside) {
             fs::create_directory_symlink(outside / ".ssh", source / "BepInEx/config/keys");
         },
         {"BepInEx/config/keys"},
         "INVALID_PACK",
         "The pack folder holds a symbolic link to a folder outside it: "},
        {"a link out and back into the pack folder",
         [](const fs::path& source, const fs::path&) {
             testing::write_file(source / "docs/readme.txt", "read me");
             // The target leaves the source by ".." and comes back into it. What counts is where
             // the path ends up, so this one is accepted.
             fs::create_symlink(source / ".." / "source" / "docs/readme.txt", source / "BepInEx/config/readme.txt");
         },
         {},
         "",
         ""},
        {"a hard link to a file the pack holds",
         [](const fs::path& source, const fs::path&) {
             // No path leads outside here, and the refusal accordingly has the code of a failed
             // read, not of an invalid pack.
             fs::create_hard_link(source / "BepInEx/plugins/Good/good.dll", source / "BepInEx/plugins/Good/twin.dll");
         },
         // Either name is met second, as the folder listing orders them.
         {"BepInEx/plugins/Good/twin.dll", "BepInEx/plugins/Good/good.dll"},
         "PACK_READ",
         "Tallowbox cannot copy pack files: "},
    };
    for (const auto& c : cases) {
        Library l;
        testing_packs::make_bepinex_source(l.source);
        testing::write_file(l.source / "BepInEx/plugins/Good/good.dll", "good");
        testing::write_file(l.source / "BepInEx/config/a.cfg", "a");
        const fs::path outside = l.dir / "home";
        testing::write_file(outside / "passwd", "root:x:0:0");
        testing::write_file(outside / ".ssh/id_ed25519", "key");
        c.arrange(l.source, outside);
        auto result = l.import("My Pack");
        if (c.code.empty()) {
            ASSERT_TRUE(result.ok()) << c.what << ": " << result.error().message;
            continue;
        }
        ASSERT_FALSE(result.ok()) << c.what;
        EXPECT_EQ(result.error().code, c.code) << c.what;
        // The source is made canonical because the temporary folder may itself be reached through
        // a link. The link's own part is added afterwards, since resolving it as well would name
        // its target instead.
        EXPECT_TRUE(std::ranges::any_of(c.links,
                                        [&](const std::string& link) {
                                            return result.error().message.starts_with(
                                                c.message + (fs::canonical(l.source) / link).string());
                                        }))
            << c.what << ": " << result.error().message;
        // A refusal may come before or after the library folder is made; either is accepted as
        // long as nothing is in it.
        EXPECT_TRUE(!fs::exists(l.packs()) || fs::is_empty(l.packs())) << c.what;
    }
}

// What imports killed part way left beside a pack: listed once, and gone after start-up.
TEST(PackImport, LeftoversOfKilledImportsAreNotListedAndAreSwept) {
    Library l;
    testing_packs::make_bepinex_source(l.source);
    ASSERT_TRUE(l.import("My Pack").ok());
    ASSERT_TRUE(l.import("Other").ok());
    // These are copies of a complete pack, manifest included, so a missing manifest cannot be why
    // they are skipped in the list.
    for (const char* leftover : {"my-pack.staging", "my-pack.previous", ".tallowbox-tmp-Killed", "other.previous"}) {
        fs::copy(l.packs() / "my-pack", l.packs() / leftover, fs::copy_options::recursive);
    }
    // Killed between setting the old copy aside and moving the new one in.
    fs::remove_all(l.packs() / "other");
    // Listing repairs nothing: "other" exists just as other.previous at this point, so my-pack is
    // the single entry.
    auto listed = list_valheim_packs(l.packs());
    ASSERT_TRUE(listed.ok());
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ(listed->front().id, "my-pack");

    // The two .previous folders end differently. my-pack.previous is deleted because my-pack is
    // there, while other.previous becomes "other" again because it is the last copy of that pack.
    sweep_pack_library(l.packs());
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(l.packs())) left.push_back(entry.path().filename().string());
    // A directory iterator promises no order, so the names are sorted before they are compared.
    std::ranges::sort(left);
    // The private folder goes with the other leftovers of the data folder (AppSetup's test).
    EXPECT_EQ(left, (std::vector<std::string>{".tallowbox-tmp-Killed", "my-pack", "other"}));
    EXPECT_TRUE(fs::is_regular_file(l.packs() / "other/tallowbox-pack.json"));
}

TEST(PackImport, ALeftOverStagingFolderIsRemovedFirst) {
    Library l;
    testing_packs::make_bepinex_source(l.source);
    // The source has no such file: an import that built on top of the folder it found would carry
    // stale.dll into the pack.
    testing::write_file(l.packs() / "my-pack.staging/plugins/Stale/stale.dll", "stale");
    ASSERT_TRUE(l.import("My Pack").ok());
    EXPECT_FALSE(fs::exists(l.packs() / "my-pack/plugins/Stale"));
    EXPECT_FALSE(fs::exists(l.packs() / "my-pack.staging"));
}

TEST(PackImport, AnImportInterruptedWhileCommittingGetsItsPreviousCopyBack) {
    Library l;
    testing_packs::make_bepinex_source(l.source);
    ASSERT_TRUE(l.import("My Pack").ok());
    // The process ended after setting the old copy aside, before the new one moved in.
    fs::rename(l.packs() / "my-pack", l.packs() / "my-pack.previous");
    {
        // With renames at my-pack failing, the copy set aside cannot be put back. The import has
        // to stop there, since going on could cost the last copy of the pack.
        ScopedFsFault fault(FsStep::kRename, l.packs() / "my-pack", std::errc::io_error);
        auto result = l.import("My Pack");
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().message, "Tallowbox cannot replace an interrupted pack copy.");
        EXPECT_TRUE(fs::is_regular_file(l.packs() / "my-pack.previous/tallowbox-pack.json"));
    }
    auto recovered = l.import("My Pack");
    ASSERT_TRUE(recovered.ok());
    // my-pack was missing when this import began, yet it counts as a replacement, because the
    // earlier copy was recovered.
    EXPECT_FALSE(recovered->created);
    EXPECT_FALSE(fs::exists(l.packs() / "my-pack.previous"));
}

TEST(PackImport, AFailedCommitLeavesThePreviousCopyInPlace) {
    Library l;
    testing_packs::make_bepinex_source(l.source, {.config_text = "old"});
    ASSERT_TRUE(l.import("My Pack").ok());
    // The old and new copies differ in this file, so its text tells which of them is in place.
    testing::write_file(l.source / "BepInEx/config/b.cfg", "new");
    {
        // The new copy and the pack trade places in one step: a failed swap changes nothing.
        ScopedFsFault fault(FsStep::kRename, l.packs() / "my-pack", std::errc::io_error);
        auto result = l.import("My Pack");
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().code, "PACK_WRITE");
        EXPECT_EQ(result.error().message,
                  "Tallowbox cannot commit the imported pack. The previous copy was left in place.");
    }
    EXPECT_EQ(testing::read_file_text(l.packs() / "my-pack/config/b.cfg"), "old");
    EXPECT_TRUE(fs::is_regular_file(l.packs() / "my-pack/tallowbox-pack.json"));
    EXPECT_FALSE(fs::exists(l.packs() / "my-pack.previous"));
    {
        // A file system that cannot swap two folders: the pack is set aside first, which fails here.
        ScopedFsFault fault(FsStep::kRename, l.packs() / "my-pack", std::errc::invalid_argument);
        auto result = l.import("My Pack");
        ASSERT_FALSE(result.ok());
        // The message tells the two paths apart: io_error stopped the swap itself, while
        // invalid_argument made the import fall back to setting the pack aside.
        EXPECT_EQ(result.error().message, "Tallowbox cannot replace the previous pack copy.");
    }
    EXPECT_EQ(testing::read_file_text(l.packs() / "my-pack/config/b.cfg"), "old");
    // Both faults ended with their blocks, and the failed attempts left nothing behind that blocks
    // a normal import.
    ASSERT_TRUE(l.import("My Pack").ok());
    EXPECT_EQ(testing::read_file_text(l.packs() / "my-pack/config/b.cfg"), "new");
}

TEST(PackImport, FailuresBeforeTheCommitLeaveThePackUntouched) {
    Library l;
    testing_packs::make_bepinex_source(l.source, {.config_text = "old"});
    ASSERT_TRUE(l.import("My Pack").ok());
    testing::write_file(l.source / "BepInEx/config/b.cfg", "new");
    // The fault is set on the library folder, not on the pack, because the new copy is written
    // beside the pack before it takes its place.
    ScopedFsFault fault(FsStep::kCopy, l.packs(), std::errc::no_space_on_device);
    auto result = l.import("My Pack");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code, "PACK_WRITE");
    EXPECT_EQ(testing::read_file_text(l.packs() / "my-pack/config/b.cfg"), "old");
}

TEST(PackImport, AFailedImportRemovesEverythingItMade) {
    struct Case {
        std::string what;
        // Sets up the failure and returns the fault, which the caller must hold while the import
        // runs. The link case needs none and returns a bare nullptr, which std::function converts
        // to an empty unique_ptr; a plain function pointer would not accept that lambda.
        std::function<std::unique_ptr<ScopedFsFault>(Library&)> arrange;
        std::string code;
    };
    const Case cases[] = {
        {"a link into the library",
         [](Library& l) {
             // The library lies outside the source, so this is refused as a link out of the pack
             // folder.
             fs::create_directory_symlink(l.packs(), l.source / "BepInEx/plugins/library");
             return nullptr;
         },
         "INVALID_PACK"},
        {"a copy that fails",
         [](Library& l) {
             return std::make_unique<ScopedFsFault>(FsStep::kCopy, l.packs(), std::errc::no_space_on_device);
         },
         "PACK_WRITE"},
        {"a manifest that cannot be written",
         [](Library& l) { return std::make_unique<ScopedFsFault>(FsStep::kOpen, l.packs(), std::errc::io_error); },
         "PROFILE_WRITE"},
        {"a commit that fails",
         [](Library& l) {
             return std::make_unique<ScopedFsFault>(FsStep::kRename, l.packs() / "my-pack", std::errc::io_error);
         },
         "PACK_WRITE"},
    };
    // Without an earlier pack the library must end up empty; with one it must hold that pack
    // alone, still in its old form.
    for (bool earlier_pack : {false, true}) {
        for (const auto& c : cases) {
            Library l;
            testing_packs::make_bepinex_source(l.source, {.config_text = "old"});
            // The library has to exist beforehand: the link case points at it, and the directory
            // iterator below would throw on a missing folder.
            fs::create_directories(l.packs());
            if (earlier_pack) {
                ASSERT_TRUE(l.import("My Pack").ok());
            }
            // Added after the earlier import, so finding Zed in the pack would mean that part of
            // the failed one got in.
            testing::write_file(l.source / "BepInEx/plugins/Zed/zed.dll", "new");
            {
                // Held in this inner block so that the fault is gone before the library is
                // inspected.
                auto fault = c.arrange(l);
                auto result = l.import("My Pack");
                ASSERT_FALSE(result.ok()) << c.what;
                EXPECT_EQ(result.error().code, c.code) << c.what;
            }
            std::vector<std::string> left;
            for (const auto& entry : fs::directory_iterator(l.packs()))
                left.push_back(entry.path().filename().string());
            // The full listing is compared, so a leftover folder fails the test whatever its name
            // is.
            EXPECT_EQ(left, earlier_pack ? std::vector<std::string>{"my-pack"} : std::vector<std::string>{}) << c.what;
            if (earlier_pack) {
                EXPECT_EQ(testing::read_file_text(l.packs() / "my-pack/config/b.cfg"), "old") << c.what;
                EXPECT_FALSE(fs::exists(l.packs() / "my-pack/plugins/Zed")) << c.what;
            }
        }
    }
}

TEST(PackImport, TheSourceIsCheckedBeforeTheName) {
    Library l;
    // The source is not built yet and the name has no letter or digit, so both checks would fail
    // here; the code shows which comes first.
    auto missing = l.import("!!!");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code, "PACK_NOT_FOUND");
    testing_packs::make_bepinex_source(l.source);
    auto nameless = l.import(" !!! ");
    ASSERT_FALSE(nameless.ok());
    EXPECT_EQ(nameless.error().code, "INVALID_PACK");
    EXPECT_EQ(nameless.error().message, "Enter a pack name that contains letters or numbers.");
    // Both refusals come before anything is created, even the library folder.
    EXPECT_FALSE(fs::exists(l.packs()));
}

TEST(PackImport, ALinkLoopInTheSourceIsNotFollowed) {
    Library l;
    testing_packs::make_bepinex_source(l.source);
    // The link sits in zeta and points up to the plugins folder that holds it, so following it
    // would go through zeta/again/zeta/again without end.
    fs::create_directory_symlink(l.source / "BepInEx/plugins", l.source / "BepInEx/plugins/zeta/again");
    auto result = l.import("Loop");
    // The target is within the source, so the pack is not refused; the link is simply left out of
    // the copy.
    ASSERT_TRUE(result.ok()) << result.error().message;
    EXPECT_FALSE(fs::exists(l.packs() / "loop/plugins/zeta/again"));
}

}  // namespace
}  // namespace tallowbox::valheim
