#include <gtest/gtest.h>

#include "kenshi/discovery/kenshi_load_order.h"
#include "kenshi/mods/pack_apply.h"
#include "kenshi/mods/shared_install_status.h"
#include "kenshi/profiles/mods_cfg_text.h"
#include "support/kenshi_fixture.h"
#include "support/temp_dir.h"

namespace tallowbox::kenshi {
namespace {

using tallowbox::testing::KenshiWorld;
using tallowbox::testing::make_kenshi_mod;
using tallowbox::testing::write_file;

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

}  // namespace
}  // namespace tallowbox::kenshi
