/*
 * Checks how a profile's load order is kept as text in its own mods.cfg. Names from a caller are
 * normalized first; the tests then set, append, sync or seed the file and compare both the answer
 * and the bytes on disk. The game's data/mods.cfg is the source when the profile has no file yet
 * or is synced. Tests that touch the disk each build their own temporary folder, and a scoped
 * fault makes a single disk step fail.
 */
#include <gtest/gtest.h>

#include "core/files/fs_error.h"
#include "support/kenshi_fixture.h"
#include "kenshi/profiles/mods_cfg_text.h"
#include "kenshi/profiles/profile_mods_cfg.h"
#include "support/temp_dir.h"

namespace tallowbox::kenshi {
namespace {

namespace fs = std::filesystem;
using tallowbox::testing::read_file_text;
using tallowbox::testing::TempDir;
using tallowbox::testing::write_file;

// Members are initialized in declaration order, so dir must stay first and profiles before file.
// Only the game folder is made; several tests rely on profiles not existing to show that a call
// created nothing.
struct ProfileFixture {
    TempDir dir;
    fs::path profiles = dir / "profiles";
    fs::path game = dir / "game";
    fs::path file = profiles / "p1" / "mods.cfg";
    ProfileFixture() { tallowbox::testing::make_valid_kenshi(game); }
    // The remedy a failure with the profile's mods.cfg offers: its folder, by path.
    std::string hint() const {
        return "Check the permissions of " + file.parent_path().string() + " in Tallowbox's data folder.";
    }
};

TEST(KenshiModuleNames, NormalizeTrimsSkipsBlanksAndKeepsTheFirstSpelling) {
    // Seven entries give four: foo.mod repeats Foo.MOD once trimmed and compared without case, and
    // the two blank ones are dropped, not refused. A # inside a name and a bare .mod are both
    // accepted.
    auto names = normalize_module_names({"  Foo.MOD ", "foo.mod", "", " \t", "Bar.mod", ".mod", "a #*é.mod"});
    ASSERT_TRUE(names);
    EXPECT_EQ(*names, (std::vector<std::string>{"Foo.MOD", "Bar.mod", ".mod", "a #*é.mod"}));
}

TEST(KenshiModuleNames, TheFirstBadEntryNamesTheRule) {
    struct Case {
        std::vector<std::string> entries;
        std::string message;
    };
    const std::string filename_only = "Module names must be filenames only (for example Dark Ages.mod).";
    const std::string control = "Module names cannot hold line breaks or other control characters.";
    // Entries that break two rules fix the order of the checks: control characters win over the
    // extension (Evil\x1f.txt), and the extension over path characters (mods/x.txt). The list is
    // judged in order, as C:x.mod in the first case is bad too. The length 17 (4 + 1 + 12) keeps
    // the NUL inside the string, where a plain literal would end at Evil.
    const Case cases[] = {
        {{"ok.mod", " notes.txt ", "C:x.mod"}, "'notes.txt' is not a .mod module name."},
        {{"mods/x.mod"}, filename_only},
        {{"C:x.mod"}, filename_only},
        {{"a\\b.mod"}, filename_only},
        {{"mods/x.txt"}, "'mods/x.txt' is not a .mod module name."},
        {{"ok.mod", "Evil\nInjected.mod"}, control},
        {{"Evil\rInjected.mod"}, control},
        {{std::string("Evil\0Injected.mod", 17)}, control},
        {{"Evil\x7fInjected.mod"}, control},
        {{"Evil\x1f.txt"}, control},
        // Read back as a comment by every reader of load orders, so never written as a module.
        {{"ok.mod", "#Foo.mod"},
         "'#Foo.mod' starts with #, which makes a comment line of a load order. Rename the "
         "module file, then try again."},
        {{" \t# Foo.mod"},
         "'# Foo.mod' starts with #, which makes a comment line of a load order. Rename the module "
         "file, then try again."},
        // Written as lossy text, it would name no file.
        {{"Bad\xff.mod"}, "'Bad\uFFFD.mod' is not UTF-8 text, so no load order can name it."},
    };
    for (const auto& c : cases) {
        auto names = normalize_module_names(c.entries);
        ASSERT_FALSE(names);
        EXPECT_EQ(names.error().code, "MOD_MODULE_INVALID");
        EXPECT_EQ(names.error().message, c.message);
    }
}

TEST(KenshiModuleNames, EntryCountCountsTrimmedLinesIncludingComments) {
    // a.mod, #x and b.mod count; the empty line and the one of spaces do not, and the last line
    // needs no line break.
    EXPECT_EQ(count_mods_cfg_entries("a.mod\n#x\n\n   \nb.mod"), 3u);
    EXPECT_EQ(count_mods_cfg_entries(""), 0u);
    // The carriage return is trimmed as blank, so the second line is empty and does not count.
    EXPECT_EQ(count_mods_cfg_entries("a.mod\r\n\r\n"), 1u);
}

TEST(KenshiProfileModsCfg, ReadOfAMissingFileOrAFolderCreatesNothing) {
    ProfileFixture f;
    auto read = read_kenshi_profile_mods_cfg(f.profiles, "p1");
    ASSERT_TRUE(read);
    // A missing file is an answer, not an error: the path is still filled in, with exists false
    // and no text.
    EXPECT_EQ(*read, (KenshiProfileModsCfg{"p1", f.file.string(), false, 0, ""}));
    EXPECT_FALSE(fs::exists(f.profiles));

    // Makes a folder named mods.cfg, which must read as no file rather than as a failure.
    fs::create_directories(f.file);
    read = read_kenshi_profile_mods_cfg(f.profiles, "p1");
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->exists);
}

TEST(KenshiProfileModsCfg, ReadRefusesTextThatIsNotUtf8) {
    ProfileFixture f;
    write_file(f.file, "a.mod\n\xff\n");
    auto read = read_kenshi_profile_mods_cfg(f.profiles, "p1");
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().code, "PROFILE_READ");
    EXPECT_EQ(read.error().message, "Tallowbox could not read this profile mods.cfg. " + f.hint());
}

TEST(KenshiProfileModsCfg, ProfileIdsThatAreNotFolderNamesAreRefusedBeforeAnyFileIsTouched) {
    ProfileFixture f;
    const std::string too_long(121, 'a');
    // The length limit is 120: 121 letters are refused here, 120 accepted below. c_str() gives the
    // list one element type, as a std::string among literals would not compile.
    for (const std::string id : {"", ".", "..", "../p1", "a/b", "a\\b", "C:", " p1", too_long.c_str()}) {
        auto set = replace_profile_load_order(f.profiles, id, {"a.mod"});
        ASSERT_FALSE(set) << id;
        EXPECT_EQ(set.error().code, "INVALID_PROFILE");
        EXPECT_FALSE(read_kenshi_profile_mods_cfg(f.profiles, id));
    }
    EXPECT_FALSE(fs::exists(f.profiles));
    EXPECT_TRUE(replace_profile_load_order(f.profiles, "0f8c-uuid_like", {}));
    EXPECT_TRUE(replace_profile_load_order(f.profiles, std::string(120, 'a'), {}));
}

TEST(KenshiProfileModsCfg, SetWritesTheNormalizedOrder) {
    ProfileFixture f;
    auto set = replace_profile_load_order(f.profiles, "p1", {" Foo.MOD ", "foo.mod", "", "Bar.mod"});
    ASSERT_TRUE(set);
    EXPECT_EQ(read_file_text(f.file), "Foo.MOD\nBar.mod\n");
    EXPECT_EQ(set->entry_count, 2u);
    EXPECT_TRUE(set->exists);

    // No entries and only blank entries both normalize to an empty list, which leaves a file of
    // zero bytes: it is not removed, and holds no lone line break.
    for (const std::vector<std::string>& empty : {std::vector<std::string>{}, std::vector<std::string>{" ", ""}}) {
        auto cleared = replace_profile_load_order(f.profiles, "p1", empty);
        ASSERT_TRUE(cleared);
        EXPECT_EQ(*cleared, (KenshiProfileModsCfg{"p1", f.file.string(), true, 0, ""}));
        EXPECT_EQ(fs::file_size(f.file), 0u);
    }
}

TEST(KenshiProfileModsCfg, ABadEntryInASetLeavesTheFileAsItWas) {
    ProfileFixture f;
    // The bad name stands between two good ones, so a write made entry by entry would show. The
    // CRLF ending would also be lost if the file were rewritten from its lines.
    write_file(f.file, "keep.mod\r\n");
    auto set = replace_profile_load_order(f.profiles, "p1", {"a.mod", "bad.txt", "b.mod"});
    ASSERT_FALSE(set);
    EXPECT_EQ(read_file_text(f.file), "keep.mod\r\n");
}

TEST(KenshiProfileModsCfg, WriteFailuresNameTheirStep) {
    ProfileFixture f;
    {
        // This fault ends with its block; otherwise the second call would stop at the folder again
        // and not reach the write.
        ScopedFsFault fault(FsStep::kCreateDir, f.profiles, std::errc::permission_denied);
        auto set = replace_profile_load_order(f.profiles, "p1", {"a.mod"});
        ASSERT_FALSE(set);
        EXPECT_EQ(set.error().code, "PROFILE_WRITE");
        EXPECT_EQ(set.error().message,
                  "Tallowbox could not create the Kenshi profile folder for mods.cfg. " + f.hint());
    }
    ScopedFsFault fault(FsStep::kWrite, f.file.parent_path(), std::errc::io_error);
    auto set = replace_profile_load_order(f.profiles, "p1", {"a.mod"});
    ASSERT_FALSE(set);
    EXPECT_EQ(set.error().message, "Tallowbox could not update this profile mods.cfg. " + f.hint());
}

TEST(KenshiProfileModsCfg, AppendKeepsTheListAndAddsWhatIsMissing) {
    ProfileFixture f;
    // Holds what append tidies: CRLF endings, a blank line, spaces around b.mod, and a last line
    // without a break, which must not run together with c.mod.
    write_file(f.file, "a.mod\r\n\r\n  b.mod  \r\n#note");
    auto appended = append_profile_modules(f.profiles, "p1", f.game, {"B.MOD", "c.mod"});
    ASSERT_TRUE(appended);
    // Matching ignores case, and the answer repeats the caller's spelling while the file keeps its
    // own b.mod.
    EXPECT_EQ(appended->already_present, std::vector<std::string>{"B.MOD"});
    EXPECT_EQ(appended->added_modules, std::vector<std::string>{"c.mod"});
    EXPECT_EQ(read_file_text(f.file), "a.mod\nb.mod\n#note\nc.mod\n");
    EXPECT_EQ(appended->mods_cfg.text, "a.mod\nb.mod\n#note\nc.mod\n");
    EXPECT_EQ(appended->mods_cfg.entry_count, 4u);
}

TEST(KenshiProfileModsCfg, AppendSeedsAMissingProfileFileFromTheGame) {
    ProfileFixture f;
    write_file(f.game / "data" / "mods.cfg", "x.mod\n");
    auto appended = append_profile_modules(f.profiles, "p1", f.game, {"y.mod"});
    ASSERT_TRUE(appended);
    EXPECT_EQ(read_file_text(f.file), "x.mod\ny.mod\n");

    fs::remove(f.game / "data" / "mods.cfg");
    // p2 has no file yet, whereas p1 now does and would not be seeded again; with no game list
    // either, the order starts empty.
    appended = append_profile_modules(f.profiles, "p2", f.game, {"y.mod", "z.mod"});
    ASSERT_TRUE(appended);
    EXPECT_EQ(read_file_text(f.profiles / "p2" / "mods.cfg"), "y.mod\nz.mod\n");
}

TEST(KenshiProfileModsCfg, AppendChecksTheInstallationThenTheNames) {
    ProfileFixture f;
    auto none = append_profile_modules(f.profiles, "p1", f.game, {" ", ""});
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().code, "MOD_MODULE_MISSING");
    EXPECT_EQ(none.error().message, "Provide at least one .mod module name to add to this profile load order.");

    fs::remove(f.game / "kenshi_x64.exe");
    // A folder with the program's name does not make a valid installation. bad.txt is wrong as
    // well, so INSTALL_INVALID shows that the game is judged before the names.
    fs::create_directories(f.game / "kenshi_x64.exe");
    auto invalid = append_profile_modules(f.profiles, "p1", f.game, {"bad.txt"});
    ASSERT_FALSE(invalid);
    EXPECT_EQ(invalid.error().code, "INSTALL_INVALID");
    EXPECT_EQ(invalid.error().message,
              "This Kenshi folder does not look valid. Select the folder that contains kenshi_x64.exe.");
    EXPECT_FALSE(fs::exists(f.profiles));
}

TEST(KenshiProfileModsCfg, SyncCopiesTheGameListOrEmptiesTheProfileFile) {
    ProfileFixture f;
    write_file(f.game / "data" / "mods.cfg", "x.mod\r\n  y.mod\n");
    auto synced = sync_profile_mods_cfg(f.profiles, "p1", f.game);
    ASSERT_TRUE(synced);
    // A sync copies the bytes as they are, CRLF and indentation included, where append would have
    // rewritten the lines.
    EXPECT_EQ(synced->text, "x.mod\r\n  y.mod\n");
    EXPECT_EQ(synced->entry_count, 2u);

    fs::remove(f.game / "data" / "mods.cfg");
    synced = sync_profile_mods_cfg(f.profiles, "p1", f.game);
    ASSERT_TRUE(synced);
    EXPECT_TRUE(synced->exists);
    EXPECT_EQ(fs::file_size(f.file), 0u);
}

TEST(KenshiProfileModsCfg, SyncOfALiveFileThatIsNotUtf8CopiesItThenFailsToRead) {
    ProfileFixture f;
    write_file(f.game / "data" / "mods.cfg", "\xfe.mod\n");
    auto synced = sync_profile_mods_cfg(f.profiles, "p1", f.game);
    ASSERT_FALSE(synced);
    EXPECT_EQ(synced.error().code, "PROFILE_READ");
    // The copy is made before the text is checked and is not undone: after PROFILE_READ the
    // profile already holds the game's bytes.
    EXPECT_EQ(read_file_text(f.file), "\xfe.mod\n");
}

TEST(KenshiProfileModsCfg, SeedingFailuresNameTheirStep) {
    ProfileFixture f;
    {
        // The fixture's game comes with a data/mods.cfg, so this call copies it; once that is
        // removed below, an empty file is created instead.
        ScopedFsFault fault(FsStep::kCopy, f.file, std::errc::io_error);
        auto seeded = ensure_profile_mods_cfg(f.profiles, "p1", f.game);
        ASSERT_FALSE(seeded);
        EXPECT_EQ(seeded.error().message, "Tallowbox could not copy the live mods.cfg into this profile. " + f.hint());
    }
    fs::remove(f.game / "data" / "mods.cfg");
    {
        ScopedFsFault fault(FsStep::kOpen, f.file.parent_path(), std::errc::io_error);
        auto seeded = ensure_profile_mods_cfg(f.profiles, "p1", f.game);
        ASSERT_FALSE(seeded);
        EXPECT_EQ(seeded.error().message, "Tallowbox could not create an empty mods.cfg for this profile. " + f.hint());
    }
    auto seeded = ensure_profile_mods_cfg(f.profiles, "p1", f.game);
    ASSERT_TRUE(seeded);
    // True means this call made the file, so neither failure above left one behind; the next call
    // finds it and answers false.
    EXPECT_TRUE(*seeded);
    seeded = ensure_profile_mods_cfg(f.profiles, "p1", f.game);
    ASSERT_TRUE(seeded);
    EXPECT_FALSE(*seeded);
}

}  // namespace
}  // namespace tallowbox::kenshi
