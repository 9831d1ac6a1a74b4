/*
 * Installs mod folders from a downloads folder into the shared mods folder of a Kenshi game built
 * in a temp directory, then compares the result or error with what is on disk. An install checks
 * the source and its names, backs up a folder of the same name, swaps in the new copy and adds the
 * modules to the profile's mods.cfg. Faults injected at single file steps stop it part way, and
 * the tests then expect the old folder, the profile and the kept backups to be as before. The
 * fixture's clock names the backups, so tests that need separate stamps move it on.
 */
#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/files/folder_id.h"
#include "core/files/fs_error.h"
#include "support/kenshi_fixture.h"
#include "json/json.h"
#include "kenshi/mods/mod_folder_install.h"
#include "kenshi/mods/mods_change.h"
#include "kenshi/mods/mods_change_journal.h"
#include "support/temp_dir.h"

namespace tallowbox::kenshi {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using tallowbox::testing::read_file_text;
using tallowbox::testing::write_file;

// One world per test or per case: game, profiles and backups lie under its temp folder, so a case
// starts without leftovers from the one before.
struct InstallFixture : tallowbox::testing::KenshiWorld {
    // Outside the game folder, as a source inside the shared mods folder is refused. The base is
    // built first, so dir is ready here.
    fs::path downloads = dir / "downloads";

    // Returns the path with the name exactly as given, spaces included, so that tests can hand
    // over names the install has to trim or refuse.
    fs::path mod(const std::string& name, std::initializer_list<std::string> files) {
        tallowbox::testing::make_kenshi_mod(downloads, name, files);
        return downloads / name;
    }
    // Passes the fixture's own folders, so a test names just the source and, where it matters,
    // another profile.
    Result<KenshiModFolderInstallResult> install(const fs::path& source, const std::string& profile = "p1") {
        return install_kenshi_mod_folder(profiles, backups, profile, game, source);
    }
};

TEST(KenshiModModules, FoundTwoLevelsDownOncePerNameAndSorted) {
    InstallFixture f;
    // one/A.MOD and one/two/a.mod differ in case alone and count as one module, listed in the
    // spelling of the shallower. deep.mod lies three folders down, past the depth that is
    // searched, and x.txt is no module.
    auto folder = f.mod("Mix", {"b.mod", "one/A.MOD", "one/two/a.mod", "one/two/three/deep.mod", "c.MOD", "x.txt"});
    EXPECT_EQ(list_mod_modules(folder), (std::vector<std::string>{"A.MOD", "b.mod", "c.MOD"}));
    EXPECT_TRUE(list_mod_modules(f.mod("Deep", {"one/two/three/deep.mod"})).empty());
}

TEST(KenshiModFolderInstall, ACopyEnablesTheModulesInTheProfile) {
    InstallFixture f;
    // The game's own order differs from the profile's on purpose of the check below: old.mod must
    // not turn up in a profile that already has a mods.cfg.
    write_file(f.game / "data" / "mods.cfg", "old.mod\n");
    write_file(f.profiles / "p1" / "mods.cfg", "first.mod\nDark.mod\n");
    // The spaces around the name are dropped for the target, giving "Dark Ages", while the source
    // is still read under its spaced name.
    auto source = f.mod("  Dark Ages ", {"Dark.mod", "sub/Extra.mod", "sub/readme.txt"});
    auto installed = f.install(source);
    ASSERT_TRUE(installed) << installed.error().message;
    auto target = f.game / "mods" / "Dark Ages";
    EXPECT_EQ(installed->folder_name, "Dark Ages");
    // Bare file names, although Extra.mod lies in sub: a load order lists modules without folders.
    EXPECT_EQ(installed->module_filenames, (std::vector<std::string>{"Dark.mod", "Extra.mod"}));
    EXPECT_EQ(installed->target_path, target.string());
    EXPECT_FALSE(installed->replaced_existing);
    // Nothing was replaced, so there is no backup to name.
    EXPECT_EQ(installed->backup_path, std::nullopt);
    EXPECT_EQ(installed->method, "copy");
    EXPECT_TRUE(fs::is_regular_file(target / "sub" / "readme.txt"));
    // Dark.mod was listed already and keeps its place; Extra.mod is new and goes to the end. An
    // install therefore does not reorder what the player arranged.
    EXPECT_EQ(installed->mods_cfg.text, "first.mod\nDark.mod\nExtra.mod\n");
    // Pins the JSON key names and their order. The value is filled by position, so a change in the
    // order of the struct's fields shows up here too.
    EXPECT_EQ(
        json::write_compact(KenshiInstalledModFolder{"a", {"a.mod"}, "/t", true, "/b"}),
        R"({"folderName":"a","moduleFilenames":["a.mod"],"targetPath":"/t","replacedExisting":true,"backupPath":"/b"})");
}

TEST(KenshiModFolderInstall, AReplacedFolderIsBackedUpFirst) {
    InstallFixture f;
    write_file(f.game / "mods" / "Dark" / "Dark.mod", "old");
    // Missing from the new version, this file tells a replace from a merge: it has to reach the
    // backup and be gone from the game.
    write_file(f.game / "mods" / "Dark" / "only-old.txt", "old");
    auto source = f.mod("Dark", {"Dark.mod"});
    auto installed = f.install(source);
    ASSERT_TRUE(installed);
    // A backup is filed under its profile and then under the clock's time to the second; inside,
    // the mod keeps its mods/<name> path.
    auto stamp = f.backups / "p1" / "20261212T185940Z";
    EXPECT_TRUE(installed->replaced_existing);
    EXPECT_EQ(installed->backup_path, stamp.string());
    EXPECT_EQ(read_file_text(stamp / "mods" / "Dark" / "Dark.mod"), "old");
    EXPECT_EQ(read_file_text(stamp / "mods" / "Dark" / "only-old.txt"), "old");
    EXPECT_FALSE(fs::exists(f.game / "mods" / "Dark" / "only-old.txt"));

    // A second replacement in the same second keeps the first backup as it was.
    write_file(source / "Dark.mod", "newer");
    auto again = f.install(source);
    ASSERT_TRUE(again);
    // The clock has not moved, so the plain stamp is taken and the second backup gets the suffix
    // -2 instead of writing into the first.
    EXPECT_EQ(again->backup_path, stamp.string() + "-2");
    EXPECT_EQ(read_file_text(stamp / "mods" / "Dark" / "Dark.mod"), "old");
    // The second backup holds what the first install had put in the game, not the "old" text from
    // before it.
    EXPECT_EQ(read_file_text(f.backups / "p1" / "20261212T185940Z-2" / "mods" / "Dark" / "Dark.mod"), "");
    EXPECT_EQ(read_file_text(f.game / "mods" / "Dark" / "Dark.mod"), "newer");
}

TEST(KenshiModFolderInstall, AFileInTheWayIsNotReplaced) {
    InstallFixture f;
    // A plain file has the name the new folder needs. It is no earlier version of the mod, so the
    // install stops and keeps it.
    write_file(f.game / "mods" / "Dark", "a file");
    auto installed = f.install(f.mod("Dark", {"Dark.mod"}));
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error().code, "MOD_SOURCE_INVALID");
    EXPECT_EQ(installed.error().message, "Tallowbox could not read that mod folder.");
    EXPECT_EQ(read_file_text(f.game / "mods" / "Dark"), "a file");
}

TEST(KenshiModFolderInstall, TheRuntimeIsNeverInstalledAsAMod) {
    InstallFixture f;
    auto runtime = f.mod("RE_Kenshi", {"x.mod"});
    // Trimming would turn this name into RE_Kenshi in the mods folder, so the check has to look at
    // the trimmed name.
    auto spaced = f.mod(" RE_Kenshi ", {"x.mod"});
    // Three ways to be the runtime: the name in another case, or either of two DLLs at the top of
    // a folder with another name. The remaining spellings end in a separator or a dot, where
    // fs::path::filename() gives an empty name or "." and a check on that alone would miss the
    // folder.
    for (const auto& source : {f.mod("re_KENSHI", {"x.mod"}), f.mod("WithDll", {"x.mod", "RE_Kenshi.dll"}),
                               f.mod("WithLib", {"x.mod", "KenshiLib.dll"}), runtime / "", runtime / ".",
                               fs::path(runtime.string() + "/./"), spaced, spaced / ""}) {
        auto installed = f.install(source);
        ASSERT_FALSE(installed) << source;
        EXPECT_EQ(installed.error().code, "RUNTIME_NOT_MOD");
        EXPECT_EQ(installed.error().message,
                  "That folder looks like the RE_Kenshi runtime, not a content mod. Use the Runtimes tab to cache and "
                  "open the official installer instead.");
    }
    EXPECT_FALSE(fs::exists(f.game / "mods" / "RE_Kenshi"));
    // A runtime DLL below the top does not make the folder the runtime: lib/RE_Kenshi.dll is
    // copied along with the mod.
    EXPECT_TRUE(f.install(f.mod("Nested", {"x.mod", "lib/RE_Kenshi.dll"})));
    EXPECT_TRUE(fs::is_regular_file(f.game / "mods" / "Nested" / "lib" / "RE_Kenshi.dll"));
}

TEST(KenshiModFolderInstall, TheSourceAndItsNameAreCheckedBeforeAnythingChanges) {
    InstallFixture f;
    struct Case {
        fs::path source;
        std::string code;
        std::string message;
    };
    // The module sits in Inner, so Pack/Inner/.. does lead to a folder with a module and can fail
    // on its name alone.
    f.mod("Pack", {"Inner/x.mod"});
    // The folder must exist, hold a module within two levels, and have a usable name. ".." names
    // no folder, " " is empty once trimmed, and C:Mod holds a colon, which on Windows would read
    // as a drive.
    const Case cases[] = {
        {f.dir / "missing", "MOD_SOURCE_INVALID", "Select a folder that contains a Kenshi .mod file."},
        {f.mod("Empty", {"readme.txt"}), "MOD_MODULE_MISSING",
         "That folder has no .mod module. Select the mod's root folder (the one that contains its .mod file)."},
        {f.mod("Deep", {"one/two/three/x.mod"}), "MOD_MODULE_MISSING",
         "That folder has no .mod module. Select the mod's root folder (the one that contains its .mod file)."},
        {f.downloads / "Pack" / "Inner" / "..", "MOD_SOURCE_INVALID", "Select a named mod folder, not a drive root."},
        {f.mod(" ", {"x.mod"}), "MOD_SOURCE_INVALID", "Select a named mod folder, not a drive root."},
        {f.mod("C:Mod", {"x.mod"}), "MOD_SOURCE_INVALID",
         "That mod folder name is not safe to install into Kenshi mods."},
    };
    for (const auto& c : cases) {
        auto installed = f.install(c.source);
        ASSERT_FALSE(installed) << c.source;
        EXPECT_EQ(installed.error().code, c.code) << c.source;
        EXPECT_EQ(installed.error().message, c.message) << c.source;
    }
    // Checked once after the whole loop: none of the refusals may have left a folder in the game
    // or created the profiles folder.
    EXPECT_TRUE(fs::is_empty(f.game / "mods"));
    EXPECT_FALSE(fs::exists(f.profiles));

    // A source that cannot be listed is answered like one without a module. The fault goes by
    // path, so it can be set before the folder is made.
    ScopedFsFault fault(FsStep::kList, f.downloads / "Locked", std::errc::permission_denied);
    auto locked = f.install(f.mod("Locked", {"x.mod"}));
    ASSERT_FALSE(locked);
    EXPECT_EQ(locked.error().code, "MOD_MODULE_MISSING");
}

TEST(KenshiModFolderInstall, AFolderInsideTheSharedModsFolderIsNotInstalledOverItself) {
    InstallFixture f;
    write_file(f.game / "mods" / "Dark" / "Dark.mod", "keep");
    // Source and target are the same folder here. Moving the old one aside for the new would take
    // away the files to be copied.
    auto installed = f.install(f.game / "mods" / "Dark");
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error().code, "MOD_SOURCE_INVALID");
    EXPECT_EQ(read_file_text(f.game / "mods" / "Dark" / "Dark.mod"), "keep");
    // The refusal comes before the backup step, so not even the backups folder is made.
    EXPECT_FALSE(fs::exists(f.backups));
}

TEST(KenshiModFolderInstall, ALinkBackIntoTheCopiedTreeIsNotFollowedAgain) {
    InstallFixture f;
    auto source = f.mod("Looped", {"x.mod"});
    // The link leads to the folder that holds it, and following it would go on without end as
    // loop/loop/loop.
    fs::create_directory_symlink(source, source / "loop");
    auto installed = f.install(source);
    ASSERT_TRUE(installed) << installed.error().message;
    // Such a link is left out and the rest installed; it does not refuse the mod, unlike the links
    // in the tests further down.
    EXPECT_FALSE(fs::exists(f.game / "mods" / "Looped" / "loop"));
}

// The entries of a folder, relative to it, in a stable order.
std::vector<std::string> tree_of(const fs::path& folder) {
    std::vector<std::string> names;
    // By default this iterator does not step into linked folders, so a link shows up as one entry
    // and cannot send the walk round in circles.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        names.push_back(entry.path().lexically_relative(folder).string());
    }
    // Directory iteration has no set order, so without the sort a comparison with a written-out
    // list would pass or fail by chance.
    std::ranges::sort(names);
    return names;
}

TEST(KenshiModFolderInstall, AFailedCopyPutsTheReplacedFolderBack) {
    InstallFixture f;
    write_file(f.game / "mods" / "Dark" / "Dark.mod", "old");
    write_file(f.game / "mods" / "Dark" / "sub" / "only-old.txt", "old");
    auto source = f.mod("Dark", {"Dark.mod", "a/new.txt", "z/new.txt"});
    // A link to nothing cannot be copied as a file. Its name falls between a and z, so a copy that
    // goes by name has already written something when it fails.
    fs::create_symlink(source / "nowhere", source / "m-dangling");

    auto installed = f.install(source);
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error().code, "MOD_WRITE");
    EXPECT_EQ(installed.error().message, "Tallowbox could not copy that mod into the shared Kenshi mods folder.");
    // The old tree exactly: neither a/new.txt from the broken copy nor a missing old file is
    // accepted.
    EXPECT_EQ(tree_of(f.game / "mods" / "Dark"), (std::vector<std::string>{"Dark.mod", "sub", "sub/only-old.txt"}));
    EXPECT_EQ(read_file_text(f.game / "mods" / "Dark" / "Dark.mod"), "old");
    // The replace did not happen, so the backup made for it is removed again.
    EXPECT_FALSE(fs::exists(f.backups / "p1" / "20261212T185940Z"));
}

TEST(KenshiModFolderInstall, AFailedFirstCopyLeavesNothingBehind) {
    InstallFixture f;
    auto source = f.mod("Fresh", {"Fresh.mod", "a/new.txt"});
    // The same broken link as above, but with no installed folder: there is nothing to put back,
    // and what was copied has to go.
    fs::create_symlink(source / "nowhere", source / "m-dangling");
    auto installed = f.install(source);
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error().code, "MOD_WRITE");
    EXPECT_FALSE(fs::exists(f.game / "mods" / "Fresh"));
}

TEST(KenshiModFolderInstall, ALinkToTheSharedModsFolderNeverCopiesIntoItself) {
    InstallFixture f;
    write_file(f.game / "mods" / "Other" / "Other.mod", "other");
    auto source = f.mod("Linker", {"Linker.mod"});
    // The link leads to the folder the mod is being copied into. Followed, it would bring in the
    // other mods and then the growing copy itself.
    fs::create_directory_symlink(f.game / "mods", source / "all-mods");

    auto installed = f.install(source);
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error().code, "MOD_SOURCE_INVALID");
    EXPECT_FALSE(fs::exists(f.game / "mods" / "Linker"));
    // Other stands alone and unchanged, so no part of Linker was left under any name.
    EXPECT_EQ(tree_of(f.game / "mods"), (std::vector<std::string>{"Other", "Other/Other.mod"}));
}

TEST(KenshiModFolderInstall, AFolderReachedTwiceThroughLinksIsRefused) {
    InstallFixture f;
    auto source = f.mod("Twice", {"Twice.mod"});
    write_file(source / "shared" / "data.txt", "data");
    // Both links stay inside the mod, so the rule against links that lead out does not apply.
    // Followed, they would give shared/data.txt three times over, and the install refuses that
    // with MOD_WRITE.
    fs::create_directory_symlink(source / "shared", source / "one");
    fs::create_directory_symlink(source / "shared", source / "two");

    auto installed = f.install(source);
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error().code, "MOD_WRITE");
    EXPECT_FALSE(fs::exists(f.game / "mods" / "Twice"));
}

TEST(KenshiModFolderInstall, AFileReachedTwiceThroughLinksIsRefusedBeforeTheDiskFills) {
    InstallFixture f;
    auto source = f.mod("Fan", {"Fan.mod"});
    write_file(source / "big.bin", std::string(1 << 20, 'x'));
    // The file is 1 << 20 bytes, 1 MiB. With 100 links followed as copies the mod would grow to
    // 101 MiB, and more links would multiply it further.
    for (int i = 0; i < 100; ++i) fs::create_symlink(source / "big.bin", source / ("link" + std::to_string(i)));

    auto installed = f.install(source);
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error().code, "MOD_WRITE");
    EXPECT_FALSE(fs::exists(f.game / "mods" / "Fan"));
    // Broader than the check above: a part copy under another name in the mods folder would also
    // fail here.
    EXPECT_TRUE(fs::is_empty(f.game / "mods"));
}

// Mods never ship links out of their folder: one that leads out is refused by name before anything
// is copied, whatever it leads to.
TEST(KenshiModFolderInstall, ALinkOutOfTheModFolderIsRefusedByName) {
    struct Case {
        std::string link;
        // Picks the word "folder" or "file" in the expected message; it has to match what leads_to
        // is.
        bool folder;
        // Relative to the fixture's folder, so the target exists but lies outside the mod.
        std::string leads_to;
    };
    // A file, a folder, and a module of another mod in the same downloads folder. Being a
    // neighbour does not help: the border is the mod's own folder.
    const Case cases[] = {
        {"Secret.txt", false, "secrets/passwd"},
        {"sub/keys", true, "secrets"},
        {"sub/up.mod", false, "downloads/Other/Other.mod"},
    };
    for (const auto& c : cases) {
        InstallFixture f;
        write_file(f.dir / "secrets" / "passwd", "root:x:0:0");
        f.mod("Other", {"Other.mod"});
        auto source = f.mod("Leaky", {"Leaky.mod", "sub/inside.txt"});
        fs::create_symlink(f.dir / c.leads_to, source / c.link);
        auto installed = f.install(source);
        ASSERT_FALSE(installed) << c.link;
        EXPECT_EQ(installed.error().code, "MOD_SOURCE_INVALID") << c.link;
        // The message names the link and not its target, since the link is what the player has to
        // remove.
        EXPECT_EQ(installed.error().message,
                  "That mod folder holds a symbolic link to a " + std::string(c.folder ? "folder" : "file") +
                      " outside it: " + (source / c.link).string() + ". Remove the link, then try again.")
            << c.link;
        EXPECT_FALSE(fs::exists(f.game / "mods" / "Leaky")) << c.link;
    }
}

TEST(KenshiModFolderInstall, CopyAndReplaceFailuresNameTheirCause) {
    struct Case {
        FsStep step;
        std::string scope;  // relative to the fixture folder
        std::errc error;
        std::string code;
        std::string message;
        int passes = 0;  // steps in the scope that pass before the fault
    };
    // The place and the error together choose the answer. In game/mods, permission_denied gives
    // PERMISSION_FAILURE with the advice to close Kenshi, while an I/O error or a full disk gives
    // MOD_WRITE. In backups the code is BACKUP_FAILED, except for the record of the change in
    // .mod-changes, which is made earlier and gives MOD_WRITE.
    const Case cases[] = {
        {FsStep::kCreateDir, "game/mods", std::errc::io_error, "MOD_WRITE",
         "Tallowbox could not create the Kenshi mods folder. Confirm the install is writable."},
        // A backup failure names its cause: a remedy that does not fit it sends the player astray.
        {FsStep::kCreateDir, "backups/.mod-changes", std::errc::io_error, "MOD_WRITE",
         "Tallowbox could not record the change before making it, and changed nothing. The system answered: "
         "Input/output error."},
        // Past the record's folder.
        {FsStep::kCreateDir, "backups", std::errc::io_error, "BACKUP_FAILED",
         "Tallowbox could not create a backup folder before replacing that mod. The system answered: Input/output "
         "error.",
         1},
        {FsStep::kCreateDir, "backups", std::errc::permission_denied, "BACKUP_FAILED",
         "Tallowbox could not create a backup folder before replacing that mod. Check the permissions of <dir>/backups/p1 "
         "in Tallowbox's data folder.",
         1},
        {FsStep::kRename, "game/mods/Dark", std::errc::permission_denied, "PERMISSION_FAILURE",
         "Tallowbox does not have permission to replace that mod folder. Close Kenshi and try again."},
        {FsStep::kRename, "game/mods/Dark", std::errc::io_error, "MOD_WRITE",
         "Tallowbox could not replace the existing mod folder in the shared Kenshi mods directory."},
        // The backup is in the data folder: a full disk there is not blamed on the mods folder.
        {FsStep::kCopy, "backups", std::errc::no_space_on_device, "BACKUP_FAILED",
         "Tallowbox could not copy the installed mod folder into its backup before replacing it, and left the mod "
         "as it was. There is no space left on the disk that holds <dir>/backups/p1: free some space there."},
        {FsStep::kCopy, "backups", std::errc::io_error, "BACKUP_FAILED",
         "Tallowbox could not copy the installed mod folder into its backup before replacing it, and left the mod "
         "as it was. The system answered: Input/output error."},
        {FsStep::kCopy, "backups", std::errc::no_such_file_or_directory, "BACKUP_FAILED",
         "Tallowbox could not copy the installed mod folder into its backup before replacing it, and left the mod "
         "as it was. The installed mod folder changed while it was being copied (<dir>/game/mods/Dark/Dark.mod is "
         "gone). Try again once nothing else is changing it."},
        {FsStep::kCopy, "backups", std::errc::permission_denied, "BACKUP_FAILED",
         "Tallowbox could not copy the installed mod folder into its backup before replacing it, and left the mod "
         "as it was. Check the permissions of <dir>/backups/p1 in Tallowbox's data folder."},
        {FsStep::kRename, "backups/p1", std::errc::no_space_on_device, "BACKUP_FAILED",
         "Tallowbox could not create a backup folder before replacing that mod. There is no space left on the disk "
         "that holds <dir>/backups/p1: free some space there."},
        {FsStep::kCopy, "game/mods", std::errc::permission_denied, "PERMISSION_FAILURE",
         "Tallowbox does not have permission to copy into the Kenshi mods folder. Close Kenshi and try again."},
        {FsStep::kCopy, "game/mods", std::errc::io_error, "MOD_WRITE",
         "Tallowbox could not copy that mod into the shared Kenshi mods folder."},
        // A full mods folder says so, naming the folder whose disk to free, whether the disk or the
        // player's share of it is full.
        {FsStep::kCopy, "game/mods", std::errc::no_space_on_device, "MOD_WRITE",
         "Tallowbox could not copy that mod into the shared Kenshi mods folder. There is no space left on the disk "
         "that holds <dir>/game/mods: free some space there."},
        {FsStep::kCopy, "game/mods", static_cast<std::errc>(EDQUOT), "MOD_WRITE",
         "Tallowbox could not copy that mod into the shared Kenshi mods folder. There is no space left on the disk "
         "that holds <dir>/game/mods: free some space there."},
        // Past the mods folder itself, the new copy's folder.
        {FsStep::kCreateDir, "game/mods", std::errc::no_space_on_device, "MOD_WRITE",
         "Tallowbox could not create the destination mod folder in the shared Kenshi mods directory. There is no "
         "space left on the disk that holds <dir>/game/mods: free some space there.",
         1},
        {FsStep::kRename, "game/mods/Dark", std::errc::no_space_on_device, "MOD_WRITE",
         "Tallowbox could not replace the existing mod folder in the shared Kenshi mods directory. There is no space "
         "left on the disk that holds <dir>/game/mods: free some space there."},
    };
    for (const auto& c : cases) {
        InstallFixture f;
        write_file(f.game / "mods" / "Dark" / "Dark.mod", "old");
        auto source = f.mod("Dark", {"Dark.mod"});
        // Set after the old mod and the source are written, and counted over the whole scope. With
        // scope "backups" and one pass, making the record's folder succeeds and the next folder,
        // the backup's own, fails.
        ScopedFsFault fault(c.step, f.dir / c.scope, c.error, c.passes);
        auto installed = f.install(source);
        ASSERT_FALSE(installed) << c.scope;
        EXPECT_EQ(installed.error().code, c.code) << c.scope;
        std::string message = c.message;
        // The temp folder differs from run to run, so messages carry <dir>, five characters long.
        // One replacement is enough, as no message has it twice.
        if (auto at = message.find("<dir>"); at != std::string::npos) message.replace(at, 5, f.dir.path().string());
        EXPECT_EQ(installed.error().message, message) << c.scope;
        // Whatever failed, the old folder is in place and nothing else was left beside it.
        EXPECT_EQ(tree_of(f.game / "mods"), (std::vector<std::string>{"Dark", "Dark/Dark.mod"})) << c.scope;
        EXPECT_EQ(read_file_text(f.game / "mods" / "Dark" / "Dark.mod"), "old") << c.scope;
        // No backup folder, empty or part-filled, stays behind a failed install; one made before the
        // failure is whole.
        if (fs::exists(f.backups / "p1")) {
            // Some cases fail before the backup and some after it, so a stamp folder may or may
            // not be there; if it is, it must hold the old module.
            for (const auto& stamp : fs::directory_iterator(f.backups / "p1")) {
                EXPECT_EQ(read_file_text(stamp.path() / "mods" / "Dark" / "Dark.mod"), "old") << c.scope;
            }
        }
        if (fs::exists(f.backups)) {
            for (const auto& entry : fs::directory_iterator(f.backups)) {
                // A half-made backup under a working name beside the profile's folder would be
                // caught here.
                EXPECT_TRUE(entry.path().filename() == "p1" || entry.path().filename() == ".mod-changes")
                    << c.scope << ": " << entry.path();
            }
        }
    }
}

// The cause is the installed mod's own file or folder, which is named, not the backups folder.
TEST(KenshiModFolderInstall, ABackupNamesTheInstalledFileOrFolderItCouldNotRead) {
    struct Case {
        FsStep step;
        // Also the path the message must name, so it points at the exact file or folder inside the
        // mod.
        std::string unreadable;  // relative to the installed mod folder
        std::errc error;
        std::string system_answer;
    };
    // A module, a file one level down, and a folder that cannot be listed: reading and listing
    // fail at different steps but lead to the same form of message.
    const Case cases[] = {
        {FsStep::kRead, "Dark.mod", std::errc::permission_denied, "Permission denied"},
        {FsStep::kRead, "sub/data.txt", std::errc::io_error, "Input/output error"},
        {FsStep::kList, "sub", std::errc::permission_denied, "Permission denied"},
    };
    for (const auto& c : cases) {
        InstallFixture f;
        const auto installed_mod = f.game / "mods" / "Dark";
        write_file(installed_mod / "Dark.mod", "old");
        write_file(installed_mod / "sub" / "data.txt", "old");
        const auto before = tallowbox::testing::contents_at(installed_mod);
        auto source = f.mod("Dark", {"Dark.mod"});
        // The fault sits on the installed mod. The source has a Dark.mod as well, but under
        // another path, so it stays readable.
        ScopedFsFault fault(c.step, installed_mod / c.unreadable, c.error);
        auto installed = f.install(source);
        ASSERT_FALSE(installed) << c.unreadable;
        EXPECT_EQ(installed.error().code, "BACKUP_FAILED") << c.unreadable;
        EXPECT_EQ(installed.error().message,
                  "Tallowbox could not copy the installed mod folder into its backup before replacing it, and left the "
                  "mod as it was. " +
                      (installed_mod / c.unreadable).string() +
                      " in the installed mod could not be read: " + c.system_answer + ".")
            << c.unreadable;
        // Contents are compared as well as names, since a failed backup must leave the installed
        // mod exactly as it was.
        EXPECT_EQ(tallowbox::testing::contents_at(installed_mod), before) << c.unreadable;
        // A copy that stopped part way may not stay as a backup: someone restoring it would get a
        // mod with files missing.
        EXPECT_TRUE(tallowbox::testing::names_in(f.backups / "p1").empty()) << c.unreadable;
    }
}

// No Windows file name holds a control character, and a module name with one would break the
// profile's one module to a line.
TEST(KenshiModFolderInstall, ANameWithAControlCharacterIsRefusedBeforeAnythingIsCopied) {
    struct Case {
        std::string folder;
        std::vector<std::string> files;
        std::string message;  // <source>: the source folder
    };
    const std::string refused =
        "That mod folder holds a name with a control character, which no Windows file name has: ";
    // The character is shown as its hex code, so a newline comes out as \x0A and a tab as \x09 and
    // the message stays on one line. The rule covers text files and folders as well as modules.
    // For sub\x7F/x.txt the folder is named, not the file in it. The mod folder's own name fails
    // an earlier check with a shorter message.
    const Case cases[] = {
        {"Evil",
         {"Evil.mod", "Evil\nInjected.mod"},
         refused + "<source>/Evil\\x0AInjected.mod. Rename or remove it, then try again."},
        {"Notes",
         {"n.mod", "docs/tab\there.txt"},
         refused + "<source>/docs/tab\\x09here.txt. Rename or remove it, then try again."},
        {"Erased", {"e.mod", "sub\x7F/x.txt"}, refused + "<source>/sub\\x7F. Rename or remove it, then try again."},
        {"Bad\x01Mod", {"b.mod"}, "That mod folder name is not safe to install into Kenshi mods."},
    };
    for (const auto& c : cases) {
        InstallFixture f;
        const auto source = f.downloads / c.folder;
        for (const auto& file : c.files) write_file(source / file, "");
        auto installed = f.install(source);
        ASSERT_FALSE(installed) << c.folder;
        EXPECT_EQ(installed.error().code, "MOD_SOURCE_INVALID") << c.folder;
        std::string message = c.message;
        // Replaces the eight characters of <source>; the last case has no such mark and is
        // compared as written.
        if (auto at = message.find("<source>"); at != std::string::npos) message.replace(at, 8, source.string());
        EXPECT_EQ(installed.error().message, message) << c.folder;
        EXPECT_TRUE(fs::is_empty(f.game / "mods")) << c.folder;
        // No mods.cfg was written for the profile, so not even a partly read list of modules got
        // that far.
        EXPECT_FALSE(fs::exists(f.profiles)) << c.folder;
    }
}

// A module the load order would refuse is found before anything is copied: the install, or a pack
// apply, changes nothing rather than leave a folder whose module the profile cannot list.
TEST(KenshiModFolderInstall, AModuleNameTheLoadOrderRefusesIsRefusedBeforeAnythingIsCopied) {
    struct Case {
        std::string module;  // relative to the source folder
        std::string code;
        std::string message;  // <source>: the source folder
    };
    const std::string filename_only = "Module names must be filenames only (for example Dark Ages.mod).";
    // A colon, a backslash and a leading # are spread over the top, first and second level, which
    // are the depths searched for modules. The byte 0xFF cannot occur in UTF-8, so that name is
    // refused under another code and shown with the replacement character U+FFFD.
    const Case cases[] = {
        {"Ze:d.mod", "MOD_MODULE_INVALID", filename_only},
        {"sub/Back\\slash.mod", "MOD_MODULE_INVALID", filename_only},
        {"one/two/#Hash.mod", "MOD_MODULE_INVALID",
         "'#Hash.mod' starts with #, which makes a comment line of a load order. Rename the module file, then try "
         "again."},
        {"Bad\xff.mod", "MOD_SOURCE_INVALID",
         "That mod folder holds a module whose name is not UTF-8 text: <source>/Bad\uFFFD.mod. Rename it, then try "
         "again."},
    };
    for (const auto& c : cases) {
        InstallFixture f;
        write_file(f.profiles / "p1" / "mods.cfg", "first.mod\n");
        // Odd.mod is a good module, so one bad name among good ones is enough to refuse the
        // folder.
        const auto source = f.mod("Odd", {"Odd.mod", c.module});
        std::string message = c.message;
        if (auto at = message.find("<source>"); at != std::string::npos) message.replace(at, 8, source.string());
        // Called by itself first: the check has to give the full answer without an install, and
        // install must then return the same code.
        auto checked = check_mod_source(f.game, source);
        ASSERT_FALSE(checked) << c.module;
        EXPECT_EQ(checked.error().code, c.code) << c.module;
        EXPECT_EQ(checked.error().message, message) << c.module;
        auto installed = f.install(source);
        ASSERT_FALSE(installed) << c.module;
        EXPECT_EQ(installed.error().code, c.code) << c.module;
        EXPECT_TRUE(fs::is_empty(f.game / "mods")) << c.module;
        EXPECT_EQ(read_file_text(f.profiles / "p1" / "mods.cfg"), "first.mod\n") << c.module;
    }
    // Deeper than modules are looked for, a file is no module and its name no concern of the load order.
    InstallFixture f;
    // c is the third folder down, one past the search, so Ze:d.mod is copied as an ordinary file
    // and its colon does not matter here.
    EXPECT_TRUE(check_mod_source(f.game, f.mod("Deep", {"Deep.mod", "a/b/c/Ze:d.mod"})));
}

// The player's links in an installed mod are backed up as links, as they are: one that leads
// nowhere, or to a file shared from outside the mod, never stops the replace.
TEST(KenshiModFolderInstall, ABackupKeepsTheInstalledModsLinksAsLinks) {
    InstallFixture f;
    const auto installed_mod = f.game / "mods" / "Dark";
    write_file(installed_mod / "Dark.mod", "old");
    write_file(f.dir / "shared" / "texture.dds", "shared");
    fs::create_directories(installed_mod / "textures");
    // One link to a missing file, one out of the mod and one relative. In a source the second
    // would be refused, but these are in the installed mod, where they are the player's own.
    const std::pair<std::string, fs::path> links[] = {
        {"broken.txt", installed_mod / "gone.txt"},
        {"textures/texture.dds", f.dir / "shared" / "texture.dds"},
        {"textures/relative.mod", "../Dark.mod"},
    };
    for (const auto& [link, leads_to] : links) fs::create_symlink(leads_to, installed_mod / link);
    // The new version has none of these links, so after the replace the backup is the one place
    // that still keeps them.
    auto installed = f.install(f.mod("Dark", {"Dark.mod"}));
    ASSERT_TRUE(installed) << installed.error().message;
    EXPECT_EQ(read_file_text(installed_mod / "Dark.mod"), "");
    const auto backup = f.backups / "p1" / "20261212T185940Z" / "mods" / "Dark";
    EXPECT_EQ(read_file_text(backup / "Dark.mod"), "old");
    for (const auto& [link, leads_to] : links) {
        // is_symlink looks at the link itself, so it holds for broken.txt too, where fs::exists
        // would follow it and answer false.
        ASSERT_TRUE(fs::is_symlink(backup / link)) << link;
        // The stored text has to be equal, not just where it leads. The relative ../Dark.mod
        // therefore points at the backup's own Dark.mod once it is there.
        EXPECT_EQ(fs::read_symlink(backup / link), leads_to) << link;
    }
}

// What the kept backups of mod M hold, oldest first.
std::vector<std::string> backed_up_versions(const InstallFixture& f) {
    std::vector<std::string> stamps;
    // Before the first replace there may be no folder for the profile, and directory_iterator
    // throws on a missing one.
    if (fs::exists(f.backups / "p1")) {
        for (const auto& stamp : fs::directory_iterator(f.backups / "p1")) {
            stamps.push_back(stamp.path().filename().string());
        }
    }
    // A stamp has a fixed width with the year first, so sorting as text is sorting by time. That
    // holds for callers that move the clock on before each install, as no -2 suffixes arise.
    std::ranges::sort(stamps);
    std::vector<std::string> versions;
    for (const auto& stamp : stamps) versions.push_back(read_file_text(f.backups / "p1" / stamp / "mods/M/M.mod"));
    return versions;
}

// A replace that failed and changed nothing keeps no backup, so failures never push out the backups
// of replaces that happened; one that could not be put back at once is put back at the next start,
// and its backup goes then.
TEST(KenshiModFolderInstall, OnlyAReplaceThatHappensKeepsABackup) {
    struct Case {
        std::string what;
        FsStep step;
        std::string scope;  // relative to the game folder
        std::errc error;
        // Steps let through before the fault. In the last case the first rename, the old folder
        // stepping aside, passes; the new folder's rename fails, and so does the attempt to move
        // the old one back.
        int passes;
        std::string code;
        // True where the failure leaves the old folder out of place, so the test has to run the
        // start-up repair before it looks.
        bool put_back_at_next_start;
    };
    const Case cases[] = {
        {"a full game disk", FsStep::kCopy, "mods", std::errc::no_space_on_device, 0, "MOD_WRITE", false},
        {"the old folder cannot step aside", FsStep::kRename, "mods/M", std::errc::permission_denied, 0,
         "PERMISSION_FAILURE", false},
        {"the new folder cannot take its name, nor the old one go back", FsStep::kRename, "mods/M", std::errc::io_error,
         1, "MOD_WRITE", true},
    };
    for (const auto& c : cases) {
        InstallFixture f;
        auto source = f.downloads / "M";
        // The version is the text of M.mod, so reading that one file tells which version is
        // installed or backed up.
        auto install_version = [&](int version) {
            write_file(source / "M.mod", "v" + std::to_string(version));
            f.clock.time += 1s;  // a stamp folder of its own
            return f.install(source);
        };
        // The first install replaces nothing, and each later one backs up the version before it.
        // After four, v4 is in the game and v1, v2 and v3 are backups.
        for (int version = 1; version <= 4; ++version) ASSERT_TRUE(install_version(version)) << c.what;
        const auto before = backed_up_versions(f);
        ASSERT_EQ(before, (std::vector<std::string>{"v1", "v2", "v3"})) << c.what;
        {
            // The block ends the fault before the repair below, which needs the same renames to
            // work.
            ScopedFsFault fault(c.step, f.game / c.scope, c.error, c.passes);
            auto failed = install_version(5);
            ASSERT_FALSE(failed) << c.what;
            EXPECT_EQ(failed.error().code, c.code) << c.what;
        }
        if (c.put_back_at_next_start) {
            // Does what a start of the program would do with the change left on record, and the
            // count says that exactly one was finished.
            EXPECT_EQ(finish_interrupted_mod_changes(kenshi_mod_changes_dir(f.backups)), 1u) << c.what;
        }
        EXPECT_EQ(read_file_text(f.game / "mods/M/M.mod"), "v4") << c.what;
        // The old folder set aside and the new copy must both be gone from the mods folder, or the
        // game would have more than M in it.
        EXPECT_EQ(tallowbox::testing::names_in(f.game / "mods"), std::vector<std::string>{"M"}) << c.what;
        // The failed fifth install had backed up v4, which is still the installed version. That
        // backup has to be gone again.
        EXPECT_EQ(backed_up_versions(f), before) << c.what;
        if (c.put_back_at_next_start) continue;
        {
            ScopedFsFault fault(c.step, f.game / c.scope, c.error, c.passes);
            // Four failures in a row: if each left a backup of v4, there would be seven, and with
            // five kept the real v1 and v2 would be pushed out.
            for (int attempt = 0; attempt < 4; ++attempt) EXPECT_FALSE(install_version(5)) << c.what;
        }
        ASSERT_TRUE(install_version(5)) << c.what;
        // The replace now happens, so v4 gets its backup, the fourth, and nothing has been dropped
        // yet.
        EXPECT_EQ(backed_up_versions(f), (std::vector<std::string>{"v1", "v2", "v3", "v4"})) << c.what;
        ASSERT_TRUE(install_version(6)) << c.what;
        ASSERT_TRUE(install_version(7)) << c.what;
        // Installing v6 backs up v5, the fifth backup. Installing v7 backs up v6, which would make
        // six, so the oldest, v1, goes.
        EXPECT_EQ(backed_up_versions(f), (std::vector<std::string>{"v2", "v3", "v4", "v5", "v6"})) << c.what;
    }
}

// The folder and the profile's order change together: an install refused by the load order's
// rules, or whose profile order cannot be written, leaves the mods folder (the player's folder
// itself) and the profile as they were.
TEST(KenshiModFolderInstall, TheFolderAndTheProfilesOrderChangeTogether) {
    struct Case {
        std::string what;
        std::string folder;
        std::string module;
        std::string code;
        bool profile_full = false;
    };
    // Colon is a new folder, while the two Dark cases would replace the one in the game. The names
    // fail before any copying; the full disk is met when the profile's order is written, so a
    // change to the mods folder has to be undone.
    const Case cases[] = {
        {"a module name with a colon", "Colon", "Ze:d.mod", "MOD_MODULE_INVALID"},
        {"a module name with a backslash", "Dark", "Back\\slash.mod", "MOD_MODULE_INVALID"},
        {"a full disk under the profile", "Dark", "Dark.mod", "PROFILE_WRITE", true},
    };
    for (const auto& c : cases) {
        InstallFixture f;
        write_file(f.game / "mods" / "Dark" / "Dark.mod", "old");
        write_file(f.profiles / "p1" / "mods.cfg", "first.mod\n");
        // Equal files are not enough here: a copy brought back from the backup would have the same
        // contents but another id. The player's own folder has to be the one in place.
        const auto dark = folder_id(f.game / "mods" / "Dark");
        auto source = f.mod(c.folder, {c.module});
        // Optional because one case alone needs the fault, and because reset() can end it before
        // the checks read the profile.
        std::optional<ScopedFsFault> full;
        if (c.profile_full) full.emplace(FsStep::kWrite, f.profiles / "p1", std::errc::no_space_on_device);
        auto installed = f.install(source);
        full.reset();
        ASSERT_FALSE(installed) << c.what;
        EXPECT_EQ(installed.error().code, c.code) << c.what;
        EXPECT_EQ(tallowbox::testing::names_in(f.game / "mods"), std::vector<std::string>{"Dark"}) << c.what;
        EXPECT_EQ(folder_id(f.game / "mods" / "Dark"), dark) << c.what;
        EXPECT_EQ(read_file_text(f.game / "mods" / "Dark" / "Dark.mod"), "old") << c.what;
        // mods.cfg stands alone, so a half-written file next to it would show.
        EXPECT_EQ(tallowbox::testing::names_in(f.profiles / "p1"), std::vector<std::string>{"mods.cfg"}) << c.what;
        EXPECT_EQ(read_file_text(f.profiles / "p1" / "mods.cfg"), "first.mod\n") << c.what;
        // The install as a whole did not happen, so it may not leave a backup even where the
        // folder itself had been replaced for a moment.
        EXPECT_TRUE(tallowbox::testing::names_in(f.backups / "p1").empty()) << c.what;
    }
}

TEST(KenshiModFolderInstall, TheProfileIdIsCheckedBeforeTheBackupsFolderIsUsed) {
    InstallFixture f;
    // Joined to the backups folder as it stands, this id would lead to backups/../p1, a folder
    // beside backups.
    auto installed = f.install(f.mod("Dark", {"Dark.mod"}), "../p1");
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error().code, "INVALID_PROFILE");
    // The refusal stops the whole install: the mod is sound, yet nothing of it reaches the game
    // under a bad profile id.
    EXPECT_FALSE(fs::exists(f.game / "mods" / "Dark"));
}

}  // namespace
}  // namespace tallowbox::kenshi
