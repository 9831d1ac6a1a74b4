/*
 * Runs apply_kenshi_pack_folder and read_pack_load_order against real folders on disk and checks
 * the result, the files left behind and the error code. PackFixture lays out a pack, a profile and
 * an installation; a test changes them first and then calls apply(), which works on all three. The
 * all-or-nothing test drives a table of failures through one loop: a case arranges its world,
 * state_of() takes a snapshot, the apply fails, and a second snapshot has to equal the first.
 * Faults that would also hit the snapshot's own reads are therefore raised inside the apply step,
 * never in the arranging step.
 */
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "core/files/fs_error.h"
#include "kenshi/mods/mod_backups.h"
#include "core/files/folder_id.h"
#include "kenshi/mods/mods_change.h"
#include "kenshi/mods/mods_change_journal.h"
#include "kenshi/mods/pack_apply.h"
#include "support/allocation_count.h"
#include "support/file_size_limit.h"
#include "support/kenshi_fixture.h"
#include "support/special_files.h"
#include "support/temp_dir.h"

namespace tallowbox::kenshi {
namespace {

namespace fs = std::filesystem;
using tallowbox::testing::AllocationCount;
using tallowbox::testing::answer_without_waiting_on;
using tallowbox::testing::contents_at;
using tallowbox::testing::make_kenshi_mod;
using tallowbox::testing::make_special_file;
using tallowbox::testing::names_in;
using tallowbox::testing::read_file_text;
using tallowbox::testing::SpecialFile;
using tallowbox::testing::under_file_size_limit;
using tallowbox::testing::write_file;

// One mod lies directly in the pack and one under its mods subfolder, so a plain apply has to find
// both places. The profile starts with a module that neither mod provides, which makes an
// untouched order easy to tell from a written one.
struct PackFixture : tallowbox::testing::KenshiWorld {
    // Built from the base's dir, which is ready because a base is constructed before the members
    // of the derived struct.
    fs::path pack = dir / "pack";

    PackFixture() {
        make_kenshi_mod(pack, "Zed", {"z.mod"});
        make_kenshi_mod(pack / "mods", "alpha", {"a.mod"});
        write_file(profiles / "p1" / "mods.cfg", "before.mod\n");
    }
    Result<KenshiPackApplyResult> apply() { return apply_kenshi_pack_folder(profiles, backups, "p1", game, pack); }
    // "ok", or the failure's code.
    std::string apply_answer() {
        // Folding success into the same string lets a table case compare one value: an apply that
        // wrongly succeeds shows up as "ok" against the expected code, and no error is read from a
        // result that has none.
        auto applied = apply();
        return applied ? std::string("ok") : std::string(applied.error().code);
    }
    // Keeps the order of the result, so comparing the names also checks the order of installation.
    std::vector<std::string> installed_names(const KenshiPackApplyResult& result) {
        std::vector<std::string> names;
        for (const auto& folder : result.installed) names.push_back(folder.folder_name);
        return names;
    }
};

TEST(KenshiPackApply, WithoutALoadOrderFileTheFoldersDecideTheOrder) {
    PackFixture f;
    auto applied = f.apply();
    ASSERT_TRUE(applied) << applied.error().message;
    // The order ignores case: by bytes Zed would come first, as 'Z' is 0x5A and 'a' is 0x61.
    EXPECT_EQ(f.installed_names(*applied), (std::vector<std::string>{"alpha", "Zed"}));
    EXPECT_EQ(applied->load_order, (std::vector<std::string>{"a.mod", "z.mod"}));
    EXPECT_EQ(applied->load_order_source, "discovered");
    EXPECT_TRUE(applied->missing_modules.empty());
    EXPECT_EQ(applied->pack_path, f.pack.string());
    EXPECT_EQ(read_file_text(f.profiles / "p1" / "mods.cfg"), "a.mod\nz.mod\n");
    EXPECT_TRUE(fs::is_regular_file(f.game / "mods" / "alpha" / "a.mod"));
    EXPECT_TRUE(fs::is_regular_file(f.game / "mods" / "Zed" / "z.mod"));
}

TEST(KenshiPackApply, ThePacksModsCfgDecidesOverLoadorderTxt) {
    PackFixture f;
    // The comment line and the blank line are dropped and z.mod loses its carriage return. c.mod
    // stays in its place although no folder of the pack provides it, which gives z, c, a.
    write_file(f.pack / "mods.cfg", "# order\nz.mod\r\n\nc.mod\na.mod\n");
    write_file(f.pack / "loadorder.txt", "a.mod\n");
    auto applied = f.apply();
    ASSERT_TRUE(applied);
    EXPECT_EQ(applied->load_order, (std::vector<std::string>{"z.mod", "c.mod", "a.mod"}));
    // A listed module without a folder is reported here and is no reason to refuse the pack.
    EXPECT_EQ(applied->missing_modules, std::vector<std::string>{"c.mod"});
    EXPECT_EQ(applied->load_order_source, "mods.cfg");
    EXPECT_EQ(applied->mods_cfg.text, "z.mod\nc.mod\na.mod\n");

    // Without mods.cfg the next source is used. This second apply runs over the mods the first one
    // installed, and z.mod is not appended to the order although the pack holds it: the file alone
    // decides.
    fs::remove(f.pack / "mods.cfg");
    applied = f.apply();
    ASSERT_TRUE(applied);
    EXPECT_EQ(applied->load_order_source, "loadorder.txt");
    EXPECT_EQ(applied->load_order, std::vector<std::string>{"a.mod"});
}

TEST(KenshiPackApply, ABadLoadOrderFileIsRefusedBeforeAnythingIsInstalled) {
    struct Case {
        std::string text;
        std::string code;
    };
    // In turn: nothing left once comments and blank lines are gone, a name with a path separator,
    // and a byte that cannot occur in UTF-8.
    const Case cases[] = {{"# only\n\n", "PACK_LOAD_ORDER_EMPTY"},
                          {"mods/a.mod\n", "MOD_MODULE_INVALID"},
                          {"\xff\n", "PACK_LOAD_ORDER_READ"}};
    for (const auto& c : cases) {
        // A new world for each case, so the empty mods folder below says something about this case
        // alone.
        PackFixture f;
        write_file(f.pack / "mods.cfg", c.text);
        auto applied = f.apply();
        ASSERT_FALSE(applied) << c.code;
        EXPECT_EQ(applied.error().code, c.code);
        EXPECT_TRUE(fs::is_empty(f.game / "mods")) << c.code;
        EXPECT_EQ(read_file_text(f.profiles / "p1" / "mods.cfg"), "before.mod\n");
    }
}

// The pack's load-order file turning into a named pipe at any moment of its read, as a file that
// flips between the two does: it is read or refused, never waited on.
TEST(KenshiPackApply, ALoadOrderFileSwappedForANamedPipeIsNeverWaitedOn) {
    PackFixture f;
    const auto file = f.pack / "mods.cfg";
    const auto pipe = f.dir / "pipe";
    write_file(f.dir / "order.cfg", "a.mod\n");
    ASSERT_TRUE(make_special_file(pipe, SpecialFile::kPipe));
    // The link has to exist before the flipper starts, or the first reads could find no load-order
    // file at all.
    fs::create_symlink(f.dir / "order.cfg", file);
    // Each flip renames a new link over the file, so it is always there, a file or the pipe.
    std::jthread flipper([&](const std::stop_token& stop) {
        // Runs until the jthread is destroyed, which requests the stop and joins. That also
        // happens when an ASSERT returns early, and before the fixture goes, since the thread was
        // declared after it.
        for (bool to_pipe = true; !stop.stop_requested(); to_pipe = !to_pipe) {
            const auto spare = f.dir / "spare";
            fs::create_symlink(to_pipe ? pipe : f.dir / "order.cfg", spare);
            // The rename takes the place of the old link in one step and frees the spare name for
            // the next round.
            fs::rename(spare, file);
        }
    });
    int refused = 0;
    int read = 0;
    // Counts both outcomes, as a fixed number of rounds might see only one of them; either counter
    // may run well past 200 while the other catches up.
    while (refused < 200 || read < 200) {
        // The read gets a thread of its own because opening a pipe for reading blocks until a
        // writer comes; on this thread that would hang the test instead of failing it.
        auto order = answer_without_waiting_on(
            std::async(std::launch::async, [&] { return read_pack_load_order(f.pack); }), pipe);
        if (order) {
            ASSERT_EQ(order->names, std::vector<std::string>{"a.mod"});
            ++read;
        } else {
            ASSERT_EQ(order.error().code, "PACK_SOURCE_INVALID") << order.error().message;
            ++refused;
        }
    }
}

// A pack's load-order file far larger than any load order is refused having read at most a few
// MiB of it, whatever its size.
TEST(KenshiPackApply, AnOversizedLoadOrderFileIsRefusedWithoutReadingItWhole) {
    for (const std::string name : {"mods.cfg", "loadorder.txt"}) {
        PackFixture f;
        const auto file = f.pack / name;
        write_file(file, "a.mod\n");
        fs::resize_file(file, 64 * 1024 * 1024);  // sparse: costs the disk nothing
        AllocationCount allocated;
        // Calls the reader directly, so that the allocations of a whole apply do not blur the
        // count.
        auto order = read_pack_load_order(f.pack);
        // Taken before the assertions, whose messages allocate too.
        const auto bytes = allocated.bytes();
        ASSERT_FALSE(order) << name;
        EXPECT_EQ(order.error().code, "PACK_SOURCE_INVALID") << name;
        EXPECT_EQ(order.error().message, "The pack's " + name + " (" + file.string() +
                                             ") is larger than any load order (4 MiB at most). Remove it, or keep "
                                             "only its module names, then try again.");
        // 16 MiB leaves room for a buffer that grows up to the 4 MiB limit, yet is a quarter of
        // the file, so holding all 64 MiB in memory cannot pass.
        EXPECT_LT(bytes, 16u * 1024 * 1024) << name;
    }
}

// The world a pack apply changes: the shared mods folder (each of the player's folders the same
// folder, its link a link), the profile's order and its backups.
struct AppliedState {
    std::map<std::string, std::string> mods;
    // Equal contents would not show that a folder was replaced by a copy of itself; its identity
    // does.
    std::map<std::string, std::optional<FolderId>> folders;
    // The target of alpha's shared.png, empty when there is no such link, so a link turned into a
    // regular file is noticed.
    std::string link;
    std::map<std::string, std::string> backups;
    std::string mods_cfg;
    // Names in the journal's folder: a failed apply must not leave a record of its own behind.
    std::vector<std::string> change_records;
    bool operator==(const AppliedState&) const = default;
};

AppliedState state_of(const PackFixture& f) {
    // Takes the error when alpha is not installed; the overload without it would throw. The path
    // is then empty, which is the wanted value.
    std::error_code no_link;
    return {contents_at(f.game / "mods"),
            {{"alpha", folder_id(f.game / "mods" / "alpha")}, {"Zed", folder_id(f.game / "mods" / "Zed")}},
            fs::read_symlink(f.game / "mods" / "alpha" / "shared.png", no_link).string(),
            contents_at(f.backups / "p1"),
            read_file_text(f.profiles / "p1" / "mods.cfg"),
            names_in(kenshi_mod_changes_dir(f.backups))};
}

// A pack apply is all or nothing: whatever refuses it or fails it part-way, the mods folder (the
// player's own folders, not copies of them), the profile's order and its backups are as they were,
// the kept backups included; and the next command on the installation leaves it so.
TEST(KenshiPackApply, AFailedApplyLeavesEverythingAsItWas) {
    using Apply = std::function<std::string(PackFixture&)>;
    const Apply plain = [](PackFixture& f) { return f.apply_answer(); };
    struct Case {
        std::string what;
        std::string code;
        // Runs before the first snapshot, so what it changes counts as the state to keep.
        std::function<void(PackFixture&)> arrange;
        // Holds a fault for just the length of the apply, so that the snapshots before and after
        // can read the same files.
        Apply apply;
        bool first_mod_installed = true;  // alpha, the first mod, replaces an installed copy
    };
    // Most cases break Zed, which comes after alpha, so an apply that handles mods one by one
    // would already have touched alpha. For the full disk, big.bin has 256 KiB against a limit of
    // 64 KiB: the small files fit and the copy stops part-way.
    const Case cases[] = {
        {"a link out of the second mod", "MOD_SOURCE_INVALID",
         [](PackFixture& f) { fs::create_symlink(f.dir / "secret.txt", f.pack / "Zed" / "leak.txt"); }, plain},
        {"a named pipe in the second mod", "MOD_SOURCE_INVALID",
         [](PackFixture& f) { ASSERT_TRUE(make_special_file(f.pack / "Zed" / "pipe", SpecialFile::kPipe)); }, plain},
        {"a control character in a name in the second mod", "MOD_SOURCE_INVALID",
         [](PackFixture& f) { write_file(f.pack / "Zed" / "Evil\nInjected.mod", ""); }, plain},
        {"an unreadable file in the second mod", "PERMISSION_FAILURE", [](PackFixture&) {},
         [](PackFixture& f) {
             ScopedFsFault unreadable(FsStep::kRead, f.pack / "Zed" / "z.mod", std::errc::permission_denied);
             return f.apply_answer();
         }},
        {"a named pipe as the pack's mods.cfg", "PACK_SOURCE_INVALID",
         [](PackFixture& f) { ASSERT_TRUE(make_special_file(f.pack / "mods.cfg", SpecialFile::kPipe)); }, plain},
        {"a module name the load order refuses in the second mod", "MOD_MODULE_INVALID",
         [](PackFixture& f) { write_file(f.pack / "Zed" / "Ze:d.mod", ""); }, plain},
        {"the second mod's installed copy cannot be backed up", "BACKUP_FAILED", [](PackFixture&) {},
         [](PackFixture& f) {
             // The fault is on the installed z.mod and not on the pack's, so it is the backup that
             // fails and not the reading of the source.
             ScopedFsFault unreadable(FsStep::kRead, f.game / "mods" / "Zed" / "z.mod", std::errc::permission_denied);
             return f.apply_answer();
         }},
        {"an invalid load-order file", "MOD_MODULE_INVALID",
         [](PackFixture& f) { write_file(f.pack / "loadorder.txt", "z.mod\nmods/a.mod\n"); }, plain},
        {"a full disk while the second mod is copied", "MOD_WRITE",
         [](PackFixture& f) { write_file(f.pack / "Zed" / "big.bin", std::string(256 * 1024, 'z')); },
         [](PackFixture& f) { return under_file_size_limit(64 * 1024, [&] { return f.apply_answer(); }); }},
        {"the second mod cannot be swapped in", "MOD_WRITE", [](PackFixture&) {},
         [](PackFixture& f) {
             ScopedFsFault stuck(FsStep::kRename, f.game / "mods" / "Zed", std::errc::io_error);
             return f.apply_answer();
         }},
        {"the second mod cannot be swapped in after the first was added", "MOD_WRITE", [](PackFixture&) {},
         [](PackFixture& f) {
             // The same fault as in the case before, but alpha had no installed copy: undoing it
             // means removing the folder, not putting an old one back.
             ScopedFsFault stuck(FsStep::kRename, f.game / "mods" / "Zed", std::errc::io_error);
             return f.apply_answer();
         },
         false},
        {"the profile's order cannot be written", "PROFILE_WRITE", [](PackFixture&) {},
         [](PackFixture& f) {
             ScopedFsFault full(FsStep::kWrite, f.profiles / "p1", std::errc::no_space_on_device);
             return f.apply_answer();
         }},
    };
    for (const auto& c : cases) {
        PackFixture f;
        write_file(f.dir / "secret.txt", "secret");
        write_file(f.dir / "shared.png", "texture");
        if (c.first_mod_installed) {
            // The text differs from the pack's a.mod, and only-old.txt is in no pack folder, so
            // both a replaced and a merged folder would show up in the contents.
            write_file(f.game / "mods" / "alpha" / "a.mod", "old alpha");
            write_file(f.game / "mods" / "alpha" / "only-old.txt", "old");
            fs::create_symlink(f.dir / "shared.png", f.game / "mods" / "alpha" / "shared.png");
            // As many backups of it as are kept: one more replace that happens prunes the oldest.
            for (std::size_t i = 0; i < kKeptModBackups; ++i) {
                // i = 0 gives 20260101T000000Z, the oldest. The day has a single varying digit, so
                // the names are well formed only while kKeptModBackups is at most 9.
                write_file(
                    f.backups / "p1" / ("2026010" + std::to_string(i + 1) + "T000000Z") / "mods" / "alpha" / "a.mod",
                    "alpha " + std::to_string(i));
            }
        }
        write_file(f.game / "mods" / "Zed" / "z.mod", "old zed");
        // A folder the pack does not mention, which has to stay as it is too.
        write_file(f.game / "mods" / "Other" / "o.mod", "other");
        c.arrange(f);
        const auto before = state_of(f);
        EXPECT_EQ(c.apply(f), c.code) << c.what;
        const auto after = state_of(f);
        // Compared field by field first, so a failure names the part that differs.
        EXPECT_EQ(after.mods, before.mods) << c.what;
        EXPECT_EQ(after.folders, before.folders) << c.what;
        EXPECT_EQ(after.link, before.link) << c.what;
        EXPECT_EQ(after.backups, before.backups) << c.what;
        EXPECT_EQ(after.mods_cfg, before.mods_cfg) << c.what;
        EXPECT_EQ(after.change_records, before.change_records) << c.what;
        // A failed apply is never finished later.
        finish_interrupted_mod_changes_in(kenshi_mod_changes_dir(f.backups), f.game / "mods");
        EXPECT_EQ(state_of(f), before) << c.what;
    }
}

TEST(KenshiPackApply, NothingIsInstalledWhenThePackHasNoModsOrHoldsTheRuntime) {
    {
        PackFixture f;
        // Zed and alpha are still in the pack: one refused folder stops the valid mods as well.
        make_kenshi_mod(f.pack, "RE_Kenshi", {"x.mod"});
        auto applied = f.apply();
        ASSERT_FALSE(applied);
        EXPECT_EQ(applied.error().code, "RUNTIME_NOT_MOD");
        EXPECT_TRUE(fs::is_empty(f.game / "mods"));
    }
    PackFixture f;
    fs::remove_all(f.pack);
    make_kenshi_mod(f.pack, "Docs", {"readme.txt"});
    // The mods subfolder is a container and not a mod, so a .mod file directly in it does not
    // count.
    make_kenshi_mod(f.pack, "mods", {"loose.mod"});
    auto applied = f.apply();
    ASSERT_FALSE(applied);
    EXPECT_EQ(applied.error().code, "PACK_MODS_MISSING");
    EXPECT_EQ(applied.error().message,
              "That pack has no mod subfolders with .mod files. Put each mod in its own folder inside the pack (or "
              "under a mods subfolder).");

    auto not_folder = apply_kenshi_pack_folder(f.profiles, f.backups, "p1", f.game, f.dir / "missing");
    ASSERT_FALSE(not_folder);
    EXPECT_EQ(not_folder.error().code, "PACK_SOURCE_INVALID");
}

TEST(KenshiPackApply, AModuleTwoFoldersProvideIsListedOnce) {
    PackFixture f;
    make_kenshi_mod(f.pack, "Beta", {"X.mod", "b.mod"});
    make_kenshi_mod(f.pack, "Gamma", {"x.MOD"});
    auto applied = f.apply();
    ASSERT_TRUE(applied);
    // alpha gives a.mod and Beta gives b.mod and X.mod, sorted without regard to case. Gamma's
    // x.MOD is the same module as X.mod and is dropped, the first spelling staying; Zed adds
    // z.mod.
    EXPECT_EQ(applied->load_order, (std::vector<std::string>{"a.mod", "b.mod", "X.mod", "z.mod"}));
}

TEST(KenshiPackApply, AnUnlistablePackNamesTheCause) {
    PackFixture f;
    // The pack exists but cannot be listed, which is answered with a code of its own and not with
    // PACK_SOURCE_INVALID as for a missing folder.
    ScopedFsFault fault(FsStep::kList, f.pack, std::errc::permission_denied);
    auto applied = f.apply();
    ASSERT_FALSE(applied);
    EXPECT_EQ(applied.error().code, "PERMISSION_FAILURE");
    EXPECT_EQ(applied.error().message, "Tallowbox does not have permission to read that pack folder.");
}

}  // namespace
}  // namespace tallowbox::kenshi
