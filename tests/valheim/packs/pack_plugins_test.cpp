#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "core/files/fs_error.h"
#include "support/temp_dir.h"
#include "valheim/packs/pack_plugins.h"

namespace tallowbox::valheim {
namespace {

TEST(SlugifyPackName, FollowsTheWordRules) {
    struct Case {
        const char* text;
        const char* slug;
    };
    const Case cases[] = {
        {"My Cool Pack!", "my-cool-pack"},
        {"BepInExPack_Valheim", "bep-in-ex-pack-valheim"},
        {"XMLReader", "xmlreader"},
        {"Mod2Go", "mod2go"},
        {"aB1c", "a-b1c"},
        {"valheimPlus 2.0", "valheim-plus-2-0"},
        {"\xC3\x9C"
         "ber Pack",
         "ber-pack"},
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
    std::vector<PackMod> expected = {
        {"trailing", "", "Trailing-"},
        {"author-alpha", "alpha", "Author-alpha"},
        {"author-mod-name", "ModName", "Author-ModName"},
        {"zeta", "zeta", "zeta"},
    };
    EXPECT_EQ(*mods, expected);
}

TEST(ListPackPlugins, ThunderstoreFoldersAreNamedByTheirManifestElseWithoutAuthorAndVersion) {
    testing::TempDir dir;
    auto plugins = dir / "plugins";
    for (auto name : {"RandyKnapp-EquipmentAndQuickSlots-2.1.3", "ValheimPlus-0.9.9.11", "Author-Name-1.0.0-beta",
                      "Author--1.2.3", "-1.2.3", "1.2.3", "Team-Mod-v2", "Author-Better-3D"}) {
        std::filesystem::create_directories(plugins / name);
    }
    // Manifests as mod managers leave them, a byte-order mark in front of many.
    const std::string bom = "\xEF\xBB\xBF";
    const std::pair<const char*, std::string> manifests[] = {
        {"Smoothbrain-AutoFuel-1.3.0", bom + R"({"name":"AutoFuel","version_number":"1.3.0","dependencies":[]})"},
        {"A-Spaced-1.0.0", R"({"name":"  Spaced Name  "})"},
        {"A-NoName-1.0.0", R"({"version_number":"1.0.0"})"},
        {"A-NumberName-1.0.0", R"({"name":7})"},
        {"A-PathName-1.0.0", R"({"name":"../../etc/passwd"})"},
        {"A-BackslashName-1.0.0", R"({"name":"..\\evil"})"},
        {"A-ControlName-1.0.0", R"({"name":"a\u0007b"})"},
        {"A-LongName-1.0.0", R"({"name":")" + std::string(129, 'n') + R"("})"},
        {"A-Broken-1.0.0", "{\"name\":"},
        {"A-Latin1-1.0.0", "{\"name\":\"Caf\xE9\"}"},
        {"A-Huge-1.0.0", R"({"name":"Huge","pad":")" + std::string(70'000, ' ') + R"("})"},
        {"A-Markup-1.0.0", R"({"name":"<b>Bold"})"},
    };
    for (const auto& [folder, text] : manifests) testing::write_file(plugins / folder / "manifest.json", text);
    std::filesystem::create_directories(plugins / "A-FolderManifest-1.0.0" / "manifest.json");

    auto mods = list_pack_plugins(plugins);
    ASSERT_TRUE(mods.ok());
    std::map<std::string, std::string> names;
    for (const auto& mod : *mods) names[mod.folder_name] = mod.name;
    const std::map<std::string, std::string> expected = {
        {"RandyKnapp-EquipmentAndQuickSlots-2.1.3", "EquipmentAndQuickSlots"},
        {"ValheimPlus-0.9.9.11", "ValheimPlus"},
        {"Author-Name-1.0.0-beta", "beta"},
        {"Author--1.2.3", "1.2.3"},
        {"-1.2.3", "1.2.3"},
        {"1.2.3", "1.2.3"},
        {"Team-Mod-v2", "v2"},
        {"Author-Better-3D", "3D"},
        {"Smoothbrain-AutoFuel-1.3.0", "AutoFuel"},
        {"A-Spaced-1.0.0", "Spaced Name"},
        {"A-NoName-1.0.0", "NoName"},
        {"A-NumberName-1.0.0", "NumberName"},
        {"A-PathName-1.0.0", "PathName"},
        {"A-BackslashName-1.0.0", "BackslashName"},
        {"A-ControlName-1.0.0", "ControlName"},
        {"A-LongName-1.0.0", "LongName"},
        {"A-Broken-1.0.0", "Broken"},
        {"A-Latin1-1.0.0", "Latin1"},
        {"A-Huge-1.0.0", "Huge"},
        {"A-Markup-1.0.0", "<b>Bold"},
        {"A-FolderManifest-1.0.0", "FolderManifest"},
    };
    EXPECT_EQ(names, expected);
    // The id stays the slug of the folder name, whatever the manifest says.
    auto fuel = std::find_if(mods->begin(), mods->end(), [](const PackMod& m) { return m.name == "AutoFuel"; });
    ASSERT_NE(fuel, mods->end());
    EXPECT_EQ(fuel->id, "smoothbrain-auto-fuel-1-3-0");
}

TEST(ListPackPlugins, MissingFolderIsEmptyAndAnUnlistableOneFails) {
    testing::TempDir dir;
    auto missing = list_pack_plugins(dir / "absent");
    ASSERT_TRUE(missing.ok());
    EXPECT_TRUE(missing->empty());

    std::filesystem::create_directories(dir / "plugins");
    ScopedFsFault fault(FsStep::kList, dir / "plugins", std::errc::permission_denied);
    auto failed = list_pack_plugins(dir / "plugins");
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().code, "PACK_READ");
    EXPECT_EQ(failed.error().message, "Tallowbox cannot read pack plugins.");
}

}  // namespace
}  // namespace tallowbox::valheim
