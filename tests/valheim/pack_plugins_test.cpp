/*
 * Checks how pack folder names become slugs and how a plugins folder becomes a sorted list of
 * mods. The listing gives each folder a slug as id and the part after the dash as name.
 */
#include <gtest/gtest.h>

#include "core/files/fs_error.h"
#include "support/temp_dir.h"
#include "valheim/pack_plugins.h"

namespace tallowbox::valheim {
namespace {

TEST(SlugifyPackName, FollowsTheWordRules) {
    struct Case {
        const char* text;
        const char* slug;
    };
    // A small letter followed by a capital starts a new word, but a run of capitals or a digit
    // does not: aB1c gives a-b1c. Other characters, including the two bytes of a non-ASCII letter,
    // act as separators, and none remain at the ends.
    const Case cases[] = {
        {"My Cool Pack!", "my-cool-pack"},
        {"BepInExPack_Valheim", "bep-in-ex-pack-valheim"},
        {"XMLReader", "xmlreader"},
        {"Mod2Go", "mod2go"},
        {"aB1c", "a-b1c"},
        {"valheimPlus 2.0", "valheim-plus-2-0"},
        {"\xC3\x9C" "ber Pack", "ber-pack"},
        {"  --  ", ""},
        {"...", ""},
        {"--Lead and trail--", "lead-and-trail"},
        {"Author-ModName", "author-mod-name"},
    };
    for (const auto& c : cases) EXPECT_EQ(slugify_pack_name(c.text), c.slug) << c.text;
}

TEST(ListPackPlugins, DescribesFolderSortedByNameAndIgnoresLooseFiles) {
    testing::TempDir dir;
    auto plugins = dir / "plugins";
    for (auto name : {"Author-ModName", "zeta", "Author-alpha", "Trailing-"}) {
        std::filesystem::create_directories(plugins / name);
    }
    testing::write_file(plugins / "Loose.dll", "x");
    auto mods = list_pack_plugins(plugins);
    ASSERT_TRUE(mods.ok());
    // Sorted by name without regard to case: "", alpha, ModName, zeta. A name without a dash is
    // used whole.
    std::vector<PackMod> expected = {
        {"trailing", "", "Trailing-"},
        {"author-alpha", "alpha", "Author-alpha"},
        {"author-mod-name", "ModName", "Author-ModName"},
        {"zeta", "zeta", "zeta"},
    };
    EXPECT_EQ(*mods, expected);
}

TEST(ListPackPlugins, MissingFolderIsEmptyAndAnUnlistableOneFails) {
    testing::TempDir dir;
    auto missing = list_pack_plugins(dir / "absent");
    ASSERT_TRUE(missing.ok());
    EXPECT_TRUE(missing->empty());

    std::filesystem::create_directories(dir / "plugins");
    // Unlike an absent folder, one that exists but cannot be listed is an error.
    ScopedFsFault fault(FsStep::kList, dir / "plugins", std::errc::permission_denied);
    auto failed = list_pack_plugins(dir / "plugins");
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().code, "PACK_READ");
    EXPECT_EQ(failed.error().message, "Tallowbox cannot read pack plugins.");
}

}  // namespace
}  // namespace tallowbox::valheim
