#include <gtest/gtest.h>

#include <string>

#include "kenshi/profiles/profile_mods_cfg.h"
#include "support/kenshi_fixture.h"
#include "support/kill_loop.h"
#include "support/temp_dir.h"

namespace tallowbox::kenshi {
namespace {

namespace fs = std::filesystem;
using tallowbox::testing::read_file_text;
using tallowbox::testing::write_file;

// A profile's first copy of the game's load order (made by an append, a pack install or Play into
// a profile that has none), killed at any moment: its mods.cfg is not there or is the whole list.
// A cut one would count as the profile's own from then on, and Play would hand it to the game.
TEST(KenshiProfileModsCfgKilled, TheFirstCopyIsWholeOrNotThere) {
    tallowbox::testing::TempDir dir;
    tallowbox::testing::make_valid_kenshi(dir / "game");
    std::string live;
    for (int i = 0; i < 4000; ++i)
        live += "A module with a long descriptive name, number " + std::to_string(i) + ".mod\n";
    write_file(dir / "game/data/mods.cfg", live);
    const auto file = dir / "profiles/p1/mods.cfg";
    tallowbox::testing::kill_while_repeating(
        16,
        [&](int, int) {
            fs::remove(file);
            return ensure_profile_mods_cfg(dir / "profiles", "p1", dir / "game").ok();
        },
        [&](int round) {
            if (!fs::exists(file)) return;
            const auto held = read_file_text(file);
            EXPECT_EQ(held, live) << "round " << round << ": " << held.size() << " of " << live.size() << " bytes";
        });
}

}  // namespace
}  // namespace tallowbox::kenshi
