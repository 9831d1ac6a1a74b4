/*
 * Pins the JSON text of a pack manifest, what its readers accept or refuse, and how the library
 * lists the packs it holds. The tests build on sample(), changing their own copy of it, and
 * compare exact text or the value read back. The readers take paths, so each text is first written
 * into a temporary folder. Failures are told apart by code: PACK_FORMAT for content that is no
 * manifest, PACK_READ for a file or an id that cannot be read from.
 */
#include <gtest/gtest.h>

#include "app/app_storage.h"
#include "json/json.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "valheim/packs/pack_library.h"
#include "valheim/packs/pack_manifest.h"

namespace tallowbox::valheim {
namespace {

namespace fs = std::filesystem;

// Leaves the compatible game versions and the mod's plugins and file name unset, so their keys
// stay out of the text until a test sets them.
PackManifest sample() {
    PackManifest m;
    m.id = "my-pack";
    m.name = "My Pack";
    m.version = "local";
    m.game_id = "valheim";
    m.runtime_id = "bepinex";
    m.source_kind = "local-folder";
    m.mods = {{"author-mod", "Mod", "Author-Mod", std::nullopt}};
    m.config_files = {"a.cfg"};
    return m;
}

TEST(PackManifest, FileFormIsPrettyWithTheNineKeys) {
    auto m = sample();
    m.config_files.clear();
    EXPECT_EQ(manifest_file_text(m),
              "{\n"
              "  \"schemaVersion\": 1,\n"
              "  \"id\": \"my-pack\",\n"
              "  \"name\": \"My Pack\",\n"
              "  \"version\": \"local\",\n"
              "  \"gameId\": \"valheim\",\n"
              "  \"runtimeId\": \"bepinex\",\n"
              "  \"sourceKind\": \"local-folder\",\n"
              "  \"mods\": [\n"
              "    {\n"
              "      \"id\": \"author-mod\",\n"
              "      \"name\": \"Mod\",\n"
              "      \"folderName\": \"Author-Mod\"\n"
              "    }\n"
              "  ],\n"
              "  \"configFiles\": []\n"
              "}");
}

TEST(PackManifest, CompactFormWritesOptionalKeysOnlyWhenPresent) {
    auto m = sample();
    // Stops before the closing brace so that it serves both checks: the brace follows at once, or
    // the optional key comes first.
    const std::string head =
        R"({"schemaVersion":1,"id":"my-pack","name":"My Pack","version":"local","gameId":"valheim",)"
        R"("runtimeId":"bepinex","sourceKind":"local-folder","mods":[{"id":"author-mod","name":"Mod",)"
        R"("folderName":"Author-Mod"}],"configFiles":["a.cfg"])";
    EXPECT_EQ(json::write_compact(m), head + "}");
    m.compatible_game_versions = std::vector<std::string>{"0.217"};
    EXPECT_EQ(json::write_compact(m), head + R"(,"compatibleGameVersions":["0.217"]})");
}

TEST(PackManifest, ALooseAssemblyKeepsItsFileNameBesideTheFoldersRecords) {
    auto m = sample();
    // A loose assembly has an empty folderName and a fileName. The search text below spans both
    // records, so it also shows that the folder's record gains neither fileName nor plugins.
    m.mods.push_back(
        {"jotunn-dll", "Jotunn", "", std::vector<PackPlugin>{{"com.jotunn.jotunn", "Jotunn", "2.7.2"}}, "Jotunn.dll"});
    const auto text = json::write_compact(m);
    EXPECT_NE(text.find(R"({"id":"author-mod","name":"Mod","folderName":"Author-Mod"},)"
                        R"({"id":"jotunn-dll","name":"Jotunn","folderName":"","fileName":"Jotunn.dll",)"
                        R"("plugins":[{"guid":"com.jotunn.jotunn","name":"Jotunn","version":"2.7.2"}]}])"),
              std::string::npos)
        << text;
    testing::TempDir dir;
    testing::write_file(dir / "tallowbox-pack.json", manifest_file_text(m));
    auto read = read_pack_manifest(dir / "tallowbox-pack.json");
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(*read, m);
}

TEST(PackManifest, ReadsBothFormsAndRefusesWhatIsNotAManifest) {
    testing::TempDir dir;
    auto file = dir / "tallowbox-pack.json";
    // The keys are out of their written order, "author" is unknown, the mod is an array of its
    // values and the optional key is null; none of this may change the result.
    const std::string object_form =
        R"({"author":"x","configFiles":["a.cfg"],"mods":[["author-mod","Mod","Author-Mod"]],"sourceKind":"local-folder",)"
        R"("runtimeId":"bepinex","gameId":"valheim","version":"local","name":"My Pack","id":"my-pack",)"
        R"("schemaVersion":1,"compatibleGameVersions":null})";
    // Here the values go by position, in the order the file form writes its keys, and the optional
    // one at the end is left off.
    const std::string array_form = R"([1,"my-pack","My Pack","local","valheim","bepinex","local-folder",)"
                                   R"([{"id":"author-mod","name":"Mod","folderName":"Author-Mod","x":1}],["a.cfg"]])";
    for (const auto& text : {object_form, array_form, manifest_file_text(sample())}) {
        testing::write_file(file, text);
        auto read = read_pack_manifest(file);
        ASSERT_TRUE(read.ok()) << text;
        EXPECT_EQ(*read, sample()) << text;
    }

    // The valid remainder of a manifest, so that a text built on it fails for its one flaw alone.
    const std::string body =
        R"("name":"n","version":"v","gameId":"g","runtimeId":"r","sourceKind":"s","mods":[],"configFiles":[])";
    // In order: id given twice, text after the closing brace, a fractional and a negative schema
    // version, no id, a byte-order mark in front, and an array of twelve values where the one
    // accepted above has nine. The last is wrapped in std::string because the braced list of a
    // range-for needs elements of one type.
    for (std::string bad :
         {R"({"schemaVersion":1,"id":"a","id":"b",)" + body + "}", R"({"schemaVersion":1,"id":"a",)" + body + "} x",
          R"({"schemaVersion":1.5,"id":"a",)" + body + "}", R"({"schemaVersion":-1,"id":"a",)" + body + "}",
          R"({"schemaVersion":1,)" + body + "}",
          "\xEF\xBB\xBF"
          R"({"schemaVersion":1,"id":"a",)" +
              body + "}",
          std::string(R"([1,"a","n","v","g","r","s",[],[],null,null,null])")}) {
        testing::write_file(file, bad);
        auto read = read_pack_manifest(file);
        ASSERT_FALSE(read.ok()) << bad;
        EXPECT_EQ(read.error().code, "PACK_FORMAT");
        EXPECT_EQ(read.error().message, "A local pack manifest is not valid Tallowbox JSON.");
    }
    auto missing = read_pack_manifest(dir / "absent.json");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code, "PACK_READ");
    EXPECT_EQ(missing.error().message, "Tallowbox cannot read a pack manifest.");
}

TEST(PackManifest, LibraryReadsRefuseIdsThatAreNotFolderNames) {
    testing::TempDir dir;
    // A valid manifest beside the library: "../outside" would find it if the id were merely joined
    // to the path, so the refusal has to come from the id itself.
    testing::write_file(dir / "outside/tallowbox-pack.json", manifest_file_text(sample()));
    testing::write_file(dir / "library/my-pack/tallowbox-pack.json", manifest_file_text(sample()));
    EXPECT_TRUE(read_library_pack_manifest(dir / "library", "my-pack").ok());
    for (auto id : {"../outside", "..", ".", "", "my-pack/", " my-pack"}) {
        auto read = read_library_pack_manifest(dir / "library", id);
        ASSERT_FALSE(read.ok()) << id;
        EXPECT_EQ(read.error().code, "PACK_READ");
    }
}

TEST(PackLibrary, ListsReadableManifestsSortedByName) {
    testing::TempDir dir;
    auto storage = make_app_storage(dir.path());
    // The packs folder does not exist yet: listing it succeeds with nothing and must not create
    // it.
    auto empty = list_valheim_packs(storage->valheim.packs_dir);
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty->empty());
    EXPECT_FALSE(fs::exists(storage->valheim.packs_dir));

    auto library = storage->valheim.packs_dir;
    for (auto [folder, name] : {std::pair{"b", "beta"}, {"a", "Alpha"}, {"c", "charlie"}}) {
        auto m = sample();
        m.id = folder;
        m.name = name;
        testing::write_file(library / folder / "tallowbox-pack.json", manifest_file_text(m));
    }
    testing::write_file(library / "broken/tallowbox-pack.json", "{");
    // A folder in the manifest's place and a pack folder without a manifest are passed over
    // silently; only the broken JSON above leaves a warning.
    fs::create_directories(library / "folder-named/tallowbox-pack.json");
    fs::create_directories(library / "no-manifest");
    // Has to stand before the listing to catch its warnings. The whole list of records is compared
    // below, so an extra message fails the test too.
    testing::LogCapture log;
    auto listed = list_valheim_packs(storage->valheim.packs_dir);
    ASSERT_TRUE(listed.ok());
    std::vector<std::string> names;
    for (const auto& m : *listed) names.push_back(m.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "beta", "charlie"}));
    EXPECT_EQ(log.records(),
              (std::vector<std::string>{"[tallowbox_desktop][WARN] Local operation failed: PACK_FORMAT"}));
}

}  // namespace
}  // namespace tallowbox::valheim
