#include <gtest/gtest.h>

#include "kenshi/discovery/kenshi_load_order.h"
#include "kenshi/mods/pack_apply.h"
#include "kenshi/mods/shared_install_status.h"
#include "kenshi/profiles/mods_cfg_text.h"
#include "kenshi/profiles/profile_mods_cfg.h"
#include "support/kenshi_fixture.h"
#include "support/temp_dir.h"

namespace tallowbox::kenshi {
namespace {

using tallowbox::testing::KenshiWorld;
using tallowbox::testing::make_kenshi_mod;
using tallowbox::testing::read_file_text;
using tallowbox::testing::write_file;

// An editor's "UTF-8 with BOM" puts these three bytes before the first line.
const std::string kMark = "\xEF\xBB\xBF";

// A line starting with "#" is a comment to every reader of load orders (a pack's, a profile's and
// the game's), and the name rule refuses a module named so: no reader enables a module through one
// while another passes it over.
TEST(KenshiLoadOrderComments, EveryReaderPassesOverACommentLine) {
    const std::string comments[] = {"#Hash.mod", "  #Hash.mod\t", "#hash.MOD", "# Hash.mod"};
    for (const auto& comment : comments) {
        KenshiWorld w;
        // A module a player named so by hand.
        make_kenshi_mod(w.game / "mods", "Hash", {"#Hash.mod"});
        const std::string text = comment + "\nPlain.mod\n";

        EXPECT_FALSE(normalize_module_names({comment})) << comment;

        write_file(w.dir / "pack" / "mods.cfg", text);
        auto pack = read_pack_load_order(w.dir / "pack");
        ASSERT_TRUE(pack) << comment;
        EXPECT_EQ(pack->names, std::vector<std::string>{"Plain.mod"}) << comment;

        write_file(w.profiles / "p1" / "mods.cfg", text);
        auto status = read_kenshi_shared_install_status(w.backups, w.profiles, w.game, "p1");
        ASSERT_TRUE(status) << comment;
        EXPECT_EQ(status->other_mod_folder_names, std::vector<std::string>{"Hash"}) << comment;

        write_file(w.game / "data" / "mods.cfg", text);
        auto inspection = inspect_kenshi_load_order(w.game);
        ASSERT_TRUE(inspection) << comment;
        std::vector<InstalledMod> mods(1);
        mods[0].module_filename = "#Hash.mod";
        resolve_kenshi_load_order(inspection->entries, mods);
        // The game's file is shown line by line, the comment too, but it enables nothing.
        EXPECT_FALSE(mods[0].enabled) << comment;
        ASSERT_EQ(inspection->entries.size(), 2u) << comment;
        EXPECT_NE(inspection->entries[0].state, LoadOrderEntryState::kResolved) << comment;
        EXPECT_EQ(inspection->entries[1].module_filename, "Plain.mod") << comment;
        EXPECT_EQ(inspection->entries[1].position, 1u) << comment;
    }
}

// The order a page shows: the module lines, the first of equal names; comments, lines that name no
// module and a leading mark are no rows. The page's own rule (frontend loadOrder.ts) has the same table.
TEST(KenshiLoadOrderComments, TheModulesOfAnOrderAreItsModuleLinesOnly) {
    struct Case {
        std::string text;
        std::vector<std::string> modules;
    };
    const Case cases[] = {
        {"", {}},
        {"a.mod\r\nb.mod\r\n", {"a.mod", "b.mod"}},
        {"  a.mod  \n\n   \nb.mod", {"a.mod", "b.mod"}},
        {"# disabled: Foo.mod\na.mod\n#note\nb.mod\n", {"a.mod", "b.mod"}},
        {kMark + "a.mod\n", {"a.mod"}},
        {kMark + kMark + "a.mod", {"a.mod"}},
        {kMark + "#x.mod\nb.mod", {"b.mod"}},
        // Files joined from two saved "with BOM" carry a mark on a later line too.
        {"a.mod\n" + kMark + " " + kMark + "b.mod\n" + kMark + "\n", {"a.mod", "b.mod"}},
        {"readme.txt\nmods/x.mod\nC:x.mod\na\\b.mod\na.mod", {"a.mod"}},
        {"a.mod\nA.MOD\nb.mod", {"a.mod", "b.mod"}},
        {"a.mod\rb.mod", {}},
        {"\u00A0a.mod\u0085\n\u3000#c.mod", {"a.mod"}},
        {"\u00C4.mod\n\u00E4.mod", {"\u00C4.mod", "\u00E4.mod"}},
    };
    for (const auto& c : cases) {
        const auto modules = mods_cfg_modules(c.text);
        EXPECT_EQ(std::vector<std::string>(modules.begin(), modules.end()), c.modules) << c.text;
    }
}

// A new order from the page names modules only; the set keeps every other line of the file, where it
// stood among the modules, and the order read back is the order sent.
TEST(KenshiLoadOrderComments, ASetKeepsTheFilesOtherLinesWhereTheyStood) {
    struct Case {
        std::string file;
        std::vector<std::string> modules;
        std::string written;
    };
    const Case cases[] = {
        {"# disabled: Foo.mod\na.mod\nb.mod\n", {"b.mod", "a.mod"}, "# disabled: Foo.mod\nb.mod\na.mod\n"},
        {"a.mod\n#note\nb.mod\n", {"b.mod", "a.mod"}, "b.mod\n#note\na.mod\n"},
        // A removal closes up around the comment.
        {"a.mod\nb.mod\n#note\nc.mod\n", {"a.mod", "c.mod"}, "a.mod\n#note\nc.mod\n"},
        {"a.mod\n#note\nb.mod\n", {"b.mod"}, "#note\nb.mod\n"},
        {"a.mod\n#x\n", {}, "#x\n"},
        {"#top\r\na.mod\r\nreadme.txt\r\nmods/x.mod\r\n  # end  \r\n",
         {"a.mod"},
         "#top\na.mod\nreadme.txt\nmods/x.mod\n# end\n"},
        {"a.mod\nA.MOD\n#n\nb.mod\n", {"b.mod", "a.mod"}, "b.mod\n#n\na.mod\n"},
        {kMark + "#x.mod\na.mod\n", {"a.mod"}, "#x.mod\na.mod\n"},
        {"#n\na.mod\n", {"a.mod", "new.mod"}, "#n\na.mod\nnew.mod\n"},
        {"a.mod\nb.mod\n", {}, ""},
    };
    for (const auto& c : cases) {
        KenshiWorld w;
        write_file(w.profiles / "p1" / "mods.cfg", c.file);
        auto set = replace_profile_load_order(w.profiles, "p1", c.modules);
        ASSERT_TRUE(set) << c.file << set.error().message;
        EXPECT_EQ(read_file_text(w.profiles / "p1" / "mods.cfg"), c.written) << c.file;
        EXPECT_EQ(set->text, c.written) << c.file;
        const auto read_back = mods_cfg_modules(set->text);
        EXPECT_EQ(std::vector<std::string>(read_back.begin(), read_back.end()), c.modules) << c.file;
    }
}

// Written over, a file that cannot be read would lose whatever lines it holds.
TEST(KenshiLoadOrderComments, ASetRefusesAFileItCannotReadAndLeavesIt) {
    KenshiWorld w;
    const std::string unreadable = "#note \xFF\na.mod\n";
    write_file(w.profiles / "p1" / "mods.cfg", unreadable);
    auto set = replace_profile_load_order(w.profiles, "p1", {"a.mod"});
    ASSERT_FALSE(set);
    EXPECT_EQ(set.error().code, "PROFILE_READ");
    EXPECT_EQ(read_file_text(w.profiles / "p1" / "mods.cfg"), unreadable);
}

// Files joined from two saved "with BOM" carry a mark at the start of a later line: it is no part of
// that line's name either, so a name written back never starts with a mark that the next read drops.
TEST(KenshiLoadOrderComments, AMarkStartingALaterLineIsNoPartOfItsName) {
    const std::string joined = "a.mod\n" + kMark + "b.mod\n" + kMark + "\n" + kMark + "#note\n";
    EXPECT_EQ(mods_cfg_with_modules(joined, {"b.mod", "a.mod"}), "b.mod\na.mod\n#note\n");
    EXPECT_EQ(*normalize_module_names({kMark + "c.mod"}), std::vector<std::string>{"c.mod"});
}

// A leading mark is no part of the first name for any reader: a module is not listed twice, a mark
// and "#x.mod" is a comment, and the census and a pack read the name as written.
TEST(KenshiLoadOrderComments, EveryReaderReadsPastALeadingByteOrderMark) {
    KenshiWorld w;
    make_kenshi_mod(w.game / "mods", "A", {"a.mod"});
    make_kenshi_mod(w.game / "mods", "Hash", {"#x.mod"});
    const std::string text = kMark + "a.mod\n";

    write_file(w.profiles / "p1" / "mods.cfg", text);
    EXPECT_EQ(read_kenshi_profile_mods_cfg(w.profiles, "p1")->entry_count, 1u);
    auto status = read_kenshi_shared_install_status(w.backups, w.profiles, w.game, "p1");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->other_mod_folder_names, std::vector<std::string>{"Hash"});

    auto appended = append_profile_modules(w.profiles, "p1", w.game, {"A.MOD", "b.mod"});
    ASSERT_TRUE(appended);
    EXPECT_EQ(appended->already_present, std::vector<std::string>{"A.MOD"});
    EXPECT_EQ(appended->added_modules, std::vector<std::string>{"b.mod"});
    EXPECT_EQ(read_file_text(w.profiles / "p1" / "mods.cfg"), "a.mod\nb.mod\n");

    const std::string comment = kMark + "#x.mod\na.mod\n";
    write_file(w.profiles / "p2" / "mods.cfg", comment);
    auto second = read_kenshi_shared_install_status(w.backups, w.profiles, w.game, "p2");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->other_mod_folder_names, std::vector<std::string>{"Hash"});
    EXPECT_EQ(mods_cfg_entry_lines(comment), std::vector<std::string_view>{"a.mod"});

    write_file(w.dir / "pack" / "mods.cfg", comment);
    auto pack = read_pack_load_order(w.dir / "pack");
    ASSERT_TRUE(pack);
    EXPECT_EQ(pack->names, std::vector<std::string>{"a.mod"});

    write_file(w.game / "data" / "mods.cfg", comment);
    auto inspection = inspect_kenshi_load_order(w.game);
    ASSERT_TRUE(inspection);
    std::vector<InstalledMod> mods(2);
    mods[0].module_filename = "#x.mod";
    mods[1].module_filename = "a.mod";
    resolve_kenshi_load_order(inspection->entries, mods);
    EXPECT_FALSE(mods[0].enabled);
    EXPECT_TRUE(mods[1].enabled);
    EXPECT_EQ(inspection->entries[0].raw, "#x.mod");
}

}  // namespace
}  // namespace tallowbox::kenshi
