/*
 * Checks how a pack's plugins folder becomes a list of mod records. Each listing test builds a
 * tree in its own temporary folder from compiled test assemblies, generated images and manifest
 * texts, runs list_pack_plugins on it and compares the records, or a map keyed by folder name
 * where order is not the point. Three things are followed separately: the id comes from the slug
 * of the folder or file name, the display name from a manifest.json or else the folder name, and
 * the plugins from what the assemblies declare.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "core/files/fs_error.h"
#include "support/allocation_count.h"
#include "support/crafted_image.h"
#include "support/pe_image.h"
#include "support/temp_dir.h"
#include "support/test_assemblies.h"
#include "valheim/packs/pack_plugins.h"

namespace tallowbox::valheim {
namespace {

namespace fs = std::filesystem;

// A compiled assembly placed at `target`, whole or cut to its first `size` bytes.
void place_assembly(std::string_view assembly, const fs::path& target, std::size_t size = std::string::npos) {
    // With the default size, npos, substr keeps the whole text; a smaller size gives the front
    // part of a real assembly.
    testing::write_file(target, testing::read_file_text(testing::test_assembly(assembly)).substr(0, size));
}

// What each folder's assemblies declare: plugin names, or nothing when they could not be read.
std::map<std::string, std::optional<std::vector<std::string>>> plugin_names_by_folder(const fs::path& plugins) {
    auto mods = list_pack_plugins(plugins);
    EXPECT_TRUE(mods.ok());
    std::map<std::string, std::optional<std::vector<std::string>>> names;
    for (const auto& mod : *mods) {
        // Indexing creates the entry before the check below, so a folder that could not be read
        // stays in the map as nullopt, while emplace() turns a readable one without plugins into
        // an empty list. Loose files have an empty folder name and would share one key, so this
        // suits trees of folders.
        auto& entry = names[mod.folder_name];
        if (!mod.plugins) continue;
        entry.emplace();
        for (const auto& plugin : *mod.plugins) entry->push_back(plugin.name);
    }
    return names;
}

TEST(SlugifyPackName, FollowsTheWordRules) {
    struct Case {
        const char* text;
        const char* slug;
    };
    // A small letter followed by a capital starts a new word, so "aB1c" gives "a-b1c", but a run
    // of capitals and a capital after a digit do not: "xmlreader", "mod2go". Other characters, the
    // bytes of a non-ASCII letter included, separate words; separators at either end vanish, so a
    // text made only of them gives an empty slug. The \xC3\x9C literal is split because the "b"
    // after it would be read as another hex digit.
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

TEST(ListPackPlugins, DescribesFoldersSortedByNameAndPassesOverALooseFileThatIsNoAssembly) {
    testing::TempDir dir;
    auto plugins = dir / "plugins";
    for (auto name : {"Author-ModName", "zeta", "Author-alpha", "Trailing-"}) {
        std::filesystem::create_directories(plugins / name);
    }
    testing::write_file(plugins / "Loose.dll", "x");
    auto mods = list_pack_plugins(plugins);
    ASSERT_TRUE(mods.ok());
    // Folders without assemblies hold no plugin.
    const std::vector<PackPlugin> none;
    // Sorted by display name, not by folder name, and without regard to case: "alpha" comes before
    // "ModName", though a capital M is the smaller byte. "Trailing-" has nothing after its dash,
    // so its name is empty and sorts first.
    std::vector<PackMod> expected = {
        {"trailing", "", "Trailing-", none},
        {"author-alpha", "alpha", "Author-alpha", none},
        {"author-mod-name", "ModName", "Author-ModName", none},
        {"zeta", "zeta", "zeta", none},
    };
    EXPECT_EQ(*mods, expected);
}

TEST(ListPackPlugins, ThunderstoreFoldersAreNamedByTheirManifestElseWithoutAuthorAndVersion) {
    testing::TempDir dir;
    auto plugins = dir / "plugins";
    // A version at the end is cut, then the part after the last dash is the name: "A-NoName-1.0.0"
    // becomes "A-NoName", then "NoName". "beta", "v2" and "3D" are not versions and so become the
    // name themselves. Where the cut would leave no name, as in "Author--1.2.3", the version stays
    // as the name.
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
    // A folder called manifest.json must not fail the listing; the name falls back to the folder
    // rules.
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

TEST(ListPackPlugins, PluginsAreThoseTheFoldersAssembliesDeclare) {
    testing::TempDir dir;
    const auto plugins = dir / "plugins";
    place_assembly("TwoPlugins", plugins / "virtuaCode-TrashItems-1.2.10/TrashItems.dll");
    place_assembly("Library", plugins / "MMHOOK/MMHOOK_assembly_valheim.dll");
    place_assembly("Library", plugins / "HookGenPatcher/HookGenPatcher.DLL");
    testing::write_file(plugins / "Translations/English.json", "{}");
    fs::create_directories(plugins / "CONFIG GUIDES");
    // Assemblies are found at any of these depths and counted for the top folder, not for the
    // subfolder they lie in.
    place_assembly("Nested", plugins / "Author-Nested-1.0.0/plugins/inner/Nested.dll");
    place_assembly("Furniture", plugins / "Moebel/Furniture.dll");
    // A copy cut short: nobody can tell what it holds. A native library declares no plugin.
    const auto jotunn_size = testing::read_file_text(testing::test_assembly("Jotunn")).size();
    place_assembly("Jotunn", plugins / "Broken-Thing-1.0.0/Thing.dll", jotunn_size / 3);
    testing::write_file(plugins / "Native-Lib-2.0.0/lib.dll", testing::build_pe_image());
    // A readable plugin beside an unreadable file, and one assembly twice.
    place_assembly("Jotunn", plugins / "Mixed/Jotunn.dll");
    // One plugin found is enough for a list, so the cut copy does not turn this folder into
    // nullopt. The folder "Twice" shows that a plugin found in two files is given once.
    place_assembly("Jotunn", plugins / "Mixed/old/Cut.dll", jotunn_size / 3);
    place_assembly("SpeedyPaths", plugins / "Twice/SpeedyPaths.dll");
    place_assembly("SpeedyPaths", plugins / "Twice/backup/SpeedyPaths.dll");

    using Names = std::vector<std::string>;
    // nullopt means that the content could not be told, an empty list that the folder was read and
    // declares nothing.
    const std::map<std::string, std::optional<Names>> expected = {
        {"virtuaCode-TrashItems-1.2.10", Names{"Trash Items Mod", "Trash Extras"}},
        {"MMHOOK", Names{}},
        {"HookGenPatcher", Names{}},
        {"Translations", Names{}},
        {"CONFIG GUIDES", Names{}},
        {"Author-Nested-1.0.0", Names{"Nested Plugin"}},
        {"Moebel", Names{"\xC3\x9C"
                         "ber M\xC3\xB6"
                         "bel"}},
        {"Broken-Thing-1.0.0", std::nullopt},
        {"Native-Lib-2.0.0", Names{}},
        {"Mixed", Names{"Jotunn"}},
        {"Twice", Names{"SpeedyPaths"}},
    };
    EXPECT_EQ(plugin_names_by_folder(plugins), expected);

    // The folder's own name stays what it was; the plugins carry their GUID and version.
    auto mods = list_pack_plugins(plugins);
    ASSERT_TRUE(mods.ok());
    // Found by the name taken from the folder; the plugin inside calls itself "Trash Items Mod".
    auto trash = std::find_if(mods->begin(), mods->end(), [](const PackMod& m) { return m.name == "TrashItems"; });
    ASSERT_NE(trash, mods->end());
    EXPECT_EQ(trash->plugins->front(), (PackPlugin{"com.example.trashitems", "Trash Items Mod", "1.2.10"}));
    auto broken = std::find_if(mods->begin(), mods->end(), [](const PackMod& m) { return m.name == "Thing"; });
    EXPECT_NE(broken, mods->end());
}

TEST(ListPackPlugins, LooseAssembliesThatDeclarePluginsAreListedBesideTheFolders) {
    testing::TempDir dir;
    const auto plugins = dir / "plugins";
    const auto jotunn_size = testing::read_file_text(testing::test_assembly("Jotunn")).size();
    const auto native = testing::build_pe_image();
    const auto text = "namespace ValheimRecycle { }\n";
    place_assembly("SpeedyPaths", plugins / "SpeedyPaths.dll");
    // The extension counts in either case. The id is the slug of the whole file name,
    // "trash-items-dll", the display name drops the extension, and file_name keeps the exact
    // spelling.
    place_assembly("TwoPlugins", plugins / "TrashItems.DLL");
    place_assembly("Jotunn", plugins / "Jotunn.dll");
    // It may hold a plugin, so it is listed with nullopt, whereas a library that was read and
    // declares none is left out.
    place_assembly("Jotunn", plugins / "Cut.dll", jotunn_size / 3);
    // A library beside the plugins, and files BepInEx passes over: none of them is listed.
    place_assembly("Library", plugins / "YamlDotNet.dll");
    testing::write_file(plugins / "Empty.dll", "");
    testing::write_file(plugins / "ValheimRecycle.dll", text);
    testing::write_file(plugins / "Native.dll", native);
    testing::write_file(plugins / "readme.txt", "Put the plugins here.");
    place_assembly("SimpleElevators", plugins / "Elevators/SimpleElevators.dll");
    // A folder whose .dll files are no assemblies declares nothing; with an assembly cut short
    // beside them, nobody can tell.
    for (const auto& folder : {"Recycle", "Unsure"}) {
        testing::write_file(plugins / folder / "ValheimRecycle.dll", text);
        testing::write_file(plugins / folder / "Empty.dll", "");
        testing::write_file(plugins / folder / "native.dll", native);
    }
    // The only difference from "Recycle", and it turns the empty list into nullopt. No plugin was
    // found here to settle the matter, as one did in "Mixed" above.
    place_assembly("Jotunn", plugins / "Unsure/Cut.dll", jotunn_size / 3);

    auto mods = list_pack_plugins(plugins);
    ASSERT_TRUE(mods.ok());
    using Plugins = std::vector<PackPlugin>;
    const std::vector<PackMod> expected = {
        {"cut-dll", "Cut", "", std::nullopt, "Cut.dll"},
        {"elevators", "Elevators", "Elevators", Plugins{{"com.example.simpleelevators", "Simple Elevators", "1.3.0"}}},
        {"jotunn-dll", "Jotunn", "", Plugins{{"com.jotunn.jotunn", "Jotunn", "2.7.2"}}, "Jotunn.dll"},
        {"recycle", "Recycle", "Recycle", Plugins{}},
        {"speedy-paths-dll", "SpeedyPaths", "", Plugins{{"com.example.speedypaths", "SpeedyPaths", "1.0.9"}},
         "SpeedyPaths.dll"},
        {"trash-items-dll", "TrashItems", "",
         Plugins{{"com.example.trashitems", "Trash Items Mod", "1.2.10"},
                 {"com.example.trashitems.extras", "Trash Extras", "0.3.0"}},
         "TrashItems.DLL"},
        {"unsure", "Unsure", "Unsure", std::nullopt},
    };
    EXPECT_EQ(*mods, expected);
}

// Names that share a slug: a folder keeps its own unless another folder shares it, a loose file
// unless anything does; the others are told apart by their exact names, whatever their case.
TEST(ListPackPlugins, EveryRecordHasItsOwnIdWhateverTheCase) {
    struct Case {
        const char* name;
        std::vector<std::string> entries;        // a trailing "/" makes a folder, else a loose .dll
        std::map<std::string, std::string> ids;  // by folder or file name
    };
    // Foo.dll and foo.dll both slug to "foo-dll". Neither may keep it, so each gets an underscore
    // and the first eight digits of a digest of its exact name. Slugs turn underscores into
    // dashes, so a marked id cannot equal a plain slug. With a folder "foo-dll" beside them, the
    // folder keeps the slug and only the files are marked. Where two digests agree in those eight
    // digits, as with 300e8596, sixteen are used.
    const Case cases[] = {
        {"loose file beside the folder of its slug",
         {"jotunn-dll/", "Jotunn.dll"},
         {{"jotunn-dll", "jotunn-dll"}, {"Jotunn.dll", "jotunn-dll_74f24f29"}}},
        {"loose file beside a folder of another spelling",
         {"jotunn_dll/", "Jotunn.dll"},
         {{"jotunn_dll", "jotunn-dll"}, {"Jotunn.dll", "jotunn-dll_74f24f29"}}},
        {"two files that differ in case",
         {"Foo.dll", "foo.dll"},
         {{"Foo.dll", "foo-dll_bacb39a9"}, {"foo.dll", "foo-dll_63a1d5a7"}}},
        {"three files and a folder",
         {"foo-dll/", "Foo.dll", "foo.dll", "FOO.dll"},
         {{"foo-dll", "foo-dll"},
          {"Foo.dll", "foo-dll_bacb39a9"},
          {"foo.dll", "foo-dll_63a1d5a7"},
          {"FOO.dll", "foo-dll_d17539aa"}}},
        {"two folders that differ in case", {"Foo/", "foo/"}, {{"Foo", "foo_1cbec737"}, {"foo", "foo_2c26b46b"}}},
        {"names whose letters all separate",
         {"\xC3\x84.dll", "\xC3\x96.dll"},
         {{"\xC3\x84.dll", "dll_3c2bd493"}, {"\xC3\x96.dll", "dll_d3e1cb4e"}}},
        // Their digests share the first eight digits.
        {"names whose marks would meet",
         {"a_b c_d e_f g.h.dll", "a_B_c.d.e f.g_h.dll"},
         {{"a_b c_d e_f g.h.dll", "a-b-c-d-e-f-g-h-dll_300e85966bef0b7b"},
          {"a_B_c.d.e f.g_h.dll", "a-b-c-d-e-f-g-h-dll_300e8596454f61da"}}},
        {"nothing shared",
         {"Foo/", "Foo.dll", "Bar.DLL"},
         {{"Foo", "foo"}, {"Foo.dll", "foo-dll"}, {"Bar.DLL", "bar-dll"}}},
    };
    // Every loose file declares a plugin, so that each is listed.
    const AssemblyPluginsReader declares_one = [](const fs::path&) {
        // The files below hold just "x", which the default reader would take for no assembly and
        // leave out, so this one answers in its place.
        return AssemblyPlugins(std::vector<PackPlugin>{{"com.example.plugin", "Plugin", "1.0.0"}});
    };
    for (const auto& c : cases) {
        testing::TempDir dir;
        const auto plugins = dir / "plugins";
        fs::create_directories(plugins);
        for (const auto& entry : c.entries) {
            if (entry.ends_with('/')) {
                fs::create_directories(plugins / entry);
            } else {
                // Some cases need Foo.dll and foo.dll to be two files, so the temporary folder
                // must lie on a file system that tells case apart.
                testing::write_file(plugins / entry, "x");
            }
        }
        // The same ids at every listing.
        for (int listing = 0; listing < 2; ++listing) {
            auto mods = list_pack_plugins(plugins, declares_one);
            ASSERT_TRUE(mods.ok()) << c.name;
            std::map<std::string, std::string> ids;
            // A loose file goes by its file name, since its folder name is empty; a folder has no
            // file name and goes by its own.
            for (const auto& mod : *mods) ids[mod.file_name.value_or(mod.folder_name)] = mod.id;
            EXPECT_EQ(ids, c.ids) << c.name;
        }
    }
}

// A loose file whose PE header offset points near the end of its 200 MiB: the listing reads its
// first page, cannot tell what it holds, and lists it without plugins.
TEST(ListPackPlugins, ACraftedAssemblyCostsTheListingAFewKibibytes) {
    constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
    testing::TempDir dir;
    const auto plugins = dir / "plugins";
    fs::create_directories(plugins);
    // The offset is 200 * 1,048,576 - 512 = 209,714,688, which still fits the 32-bit field.
    testing::write_crafted_image(plugins / "Crafted.dll", {.pe_offset = static_cast<std::uint32_t>(200 * kMiB - 512)});
    // Created after the file is written and read right after the listing, so that neither the
    // setup nor the comparison below is counted. The bound of 1 MiB is far less than a reader
    // would need to load the file up to that offset.
    testing::AllocationCount allocated;
    auto mods = list_pack_plugins(plugins);
    EXPECT_LE(allocated.bytes(), kMiB);
    ASSERT_TRUE(mods.ok());
    EXPECT_EQ(*mods, (std::vector<PackMod>{{"crafted-dll", "Crafted", "", std::nullopt, "Crafted.dll"}}));
}

TEST(ListPackPlugins, NexusAndSpacedFolderNamesAndUtf16Manifests) {
    testing::TempDir dir;
    const auto plugins = dir / "plugins";
    // In "Jotunn-1138-2-7-2-1657233057" the whole run of numbers, ending in the upload time, is
    // dropped. "Short-12-1-2" has no upload time, so only the last number is cut as a version, and
    // the part after the last dash of "Short-12-1" is "1". In the same way "1138-2-1657233057"
    // becomes "1138-2" and then "2". Spaces around the dashes and at the ends are trimmed.
    for (auto name :
         {"Jotunn-1138-2-7-2-1657233057", "SimpleElevators-2447-1-3-0-1757694269", "EasySpawner - 1.5.0", " Padded ",
          "Author - Spaced Out - 2.0.1", "Short-12-1-2", "Mod-1234567890", "1138-2-1657233057"}) {
        fs::create_directories(plugins / name);
    }
    using namespace std::string_literals;
    // {"name":"SpeedyPaths"} as Windows tools save UTF-16, in both byte orders.
    auto utf16 = [](std::string_view text, bool big_endian) {
        std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
        // Each character becomes two bytes, so '{' is 00 7B in big-endian and 7B 00 in
        // little-endian order; this holds for ASCII text only. The s suffix keeps the zero byte,
        // which a plain "\0" literal would lose as its terminator.
        for (char c : text) bytes += big_endian ? "\0"s + c : std::string(1, c) + '\0';
        return bytes;
    };
    // The folder name alone would give "Speedy Paths" with a space, so the expected "SpeedyPaths"
    // shows that the manifest was read.
    testing::write_file(plugins / "Speedy Paths-452-1-0-9-1761799111/manifest.json",
                        utf16(R"({"name":"SpeedyPaths"})", false));
    testing::write_file(plugins / "A-Wide-1.0.0/manifest.json", utf16(R"({"name":"Big End"})", true));
    // Over the limit once widened: not read.
    testing::write_file(plugins / "A-Huge-1.0.0/manifest.json",
                        utf16(R"({"name":"Not Read","pad":")" + std::string(33'000, ' ') + R"("})", false));
    // The extra byte leaves an odd count, which cannot be whole UTF-16 units, so the folder name
    // is used.
    testing::write_file(plugins / "A-Odd-1.0.0/manifest.json", utf16(R"({"name":"Not Read"})", false) + "x");

    auto mods = list_pack_plugins(plugins);
    ASSERT_TRUE(mods.ok());
    std::map<std::string, std::string> names;
    for (const auto& mod : *mods) names[mod.folder_name] = mod.name;
    const std::map<std::string, std::string> expected = {
        {"Jotunn-1138-2-7-2-1657233057", "Jotunn"},
        {"SimpleElevators-2447-1-3-0-1757694269", "SimpleElevators"},
        {"EasySpawner - 1.5.0", "EasySpawner"},
        {" Padded ", "Padded"},
        {"Author - Spaced Out - 2.0.1", "Spaced Out"},
        // Too few numbers or no upload time: the other rules.
        {"Short-12-1-2", "1"},
        {"Mod-1234567890", "Mod"},
        {"1138-2-1657233057", "2"},
        {"Speedy Paths-452-1-0-9-1761799111", "SpeedyPaths"},
        {"A-Wide-1.0.0", "Big End"},
        {"A-Huge-1.0.0", "Huge"},
        {"A-Odd-1.0.0", "Odd"},
    };
    EXPECT_EQ(names, expected);
}

TEST(ListPackPlugins, MissingFolderIsEmptyAndAnUnlistableOneFails) {
    testing::TempDir dir;
    // A folder that does not exist counts as one without plugins, not as an error.
    auto missing = list_pack_plugins(dir / "absent");
    ASSERT_TRUE(missing.ok());
    EXPECT_TRUE(missing->empty());

    std::filesystem::create_directories(dir / "plugins");
    // The folder exists, so the failure cannot pass for a missing one. The fault needs a named
    // variable: a temporary would end with its own statement, before the listing runs.
    ScopedFsFault fault(FsStep::kList, dir / "plugins", std::errc::permission_denied);
    auto failed = list_pack_plugins(dir / "plugins");
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().code, "PACK_READ");
    EXPECT_EQ(failed.error().message, "Tallowbox cannot read pack plugins.");
}

}  // namespace
}  // namespace tallowbox::valheim
