/*
 * Calls the Valheim profile and pack commands by name with JSON arguments and compares their
 * answers, mostly as whole JSON texts, with what is then found on disk. Field order and the way an
 * absent value is written are therefore part of what is pinned. Steps within a test build on one
 * another: a pack is imported before it is installed, and a profile folder comes either from a
 * command or from the test itself. One test sends two commands without waiting in between; the
 * others run one call at a time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/opener.h"
#include "platform/services.h"
#include "support/command_harness.h"
#include "support/fake_opener.h"
#include "support/json_quote.h"
#include "support/runtime_server.h"
#include "support/temp_dir.h"
#include "valheim/packs/pack_fixture.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;
using Kind = ipc::Answer::Kind;

using testing::json_quoted;

TEST(ValheimPackCommands, ProfileCommandsAnswerTheirJsonForms) {
    testing::CommandHarness harness;
    auto profiles = harness.storage().valheim.profiles_dir;

    auto has = harness.call("valheim_profile_has_bepinex", R"({"profileId":"p1"})");
    EXPECT_EQ(has.kind, Kind::kValue);
    EXPECT_EQ(has.text, "false");

    // A picture that was not written reads as null, and a successful write answers null as well,
    // so the read after the write is what shows that the bytes were kept.
    EXPECT_EQ(harness.call("read_valheim_profile_art", R"({"profileId":"p1"})").text, "null");
    // The last byte is 0: a store that handled the picture as a C string would give back two bytes
    // instead of three.
    EXPECT_EQ(harness.call("write_valheim_profile_art", R"({"profileId":"p1","pngBytes":[137,80,0]})").text, "null");
    EXPECT_EQ(harness.call("read_valheim_profile_art", R"({"profileId":"p1"})").text, "[137,80,0]");
    // 256 is one more than a byte can hold, and is refused rather than wrapped round to 0.
    EXPECT_EQ(harness.call("write_valheim_profile_art", R"({"profileId":"p1","pngBytes":[256]})").kind, Kind::kRefusal);

    // An empty folder is enough to be listed. Author-Mod gives the id in lower case, the name from
    // the part after the hyphen, and an empty plugins list.
    fs::create_directories(profiles / "p1/BepInEx/plugins/Author-Mod");
    EXPECT_EQ(harness.call("list_valheim_profile_plugins", R"({"profileId":"p1"})").text,
              R"([{"id":"author-mod","name":"Mod","folderName":"Author-Mod","plugins":[]}])");

    EXPECT_EQ(harness.call("delete_game_profile", R"({"gameId":"valheim","profileId":"p1"})").text,
              R"({"removedFolder":true})");
    // Nothing was made for p1 under this game, which gives a plain false and not a refusal.
    EXPECT_EQ(harness.call("delete_game_profile", R"({"gameId":"kenshi","profileId":"p1"})").text,
              R"({"removedFolder":false})");
}

TEST(ValheimPackCommands, OpenFolderShowsThePluginsFolderThroughTheOpener) {
    testing::CommandHarness harness;
    testing::FakeOpener opener;
    // Takes the address of the fake opener, so it is declared after it and destroyed before it.
    platform::ScopedPlatform scoped{{.opener = &opener}};
    EXPECT_EQ(harness.call("open_valheim_profile_folder", R"({"profileId":"p1"})").text, "null");
    auto plugins = harness.storage().valheim.profiles_dir / "p1/BepInEx/plugins";
    EXPECT_EQ(opener.opened(), std::vector<std::string>{"folder:" + plugins.string()});
    // The test made no profile folder itself: the command creates config as well as the plugins
    // folder it shows.
    EXPECT_TRUE(fs::is_directory(harness.storage().valheim.profiles_dir / "p1/BepInEx/config"));

    // The opener's own reason does not reach the answer, which carries the command's code and a
    // fixed message.
    opener.failure = "no handler";
    auto failed = harness.call("open_valheim_profile_folder", R"({"profileId":"p1"})");
    EXPECT_EQ(failed.text, R"({"code":"OPEN_FOLDER","message":"Tallowbox could not open this profile mods folder."})");
}

TEST(ValheimPackCommands, ImportListAndInstallAPack) {
    testing::CommandHarness harness;
    testing::TempDir dir;
    valheim::testing_packs::make_bepinex_source(dir / "source");
    EXPECT_EQ(harness.call("list_valheim_packs").text, "[]");

    auto imported = harness.call("import_valheim_pack",
                                 R"({"sourcePath":)" + json_quoted(dir / "source") + R"(,"name":"My Pack"})");
    ASSERT_EQ(imported.kind, Kind::kValue) << imported.text;
    auto pack_path = harness.storage().valheim.packs_dir / "my-pack";
    // Loose.dll has no entry in mods, and the nested configuration file is missing from
    // configFiles. The lists of compatible game builds are unset, and are left out rather than
    // written as null.
    const std::string manifest =
        R"({"schemaVersion":1,"id":"my-pack","name":"My Pack","version":"local","gameId":"valheim",)"
        R"("runtimeId":"bepinex","sourceKind":"local-folder","mods":[)"
        R"({"id":"author-mod-name","name":"ModName","folderName":"Author-ModName","plugins":[]},)"
        R"({"id":"zeta","name":"zeta","folderName":"zeta","plugins":[]}],"configFiles":["A.cfg","b.cfg"]})";
    EXPECT_EQ(imported.text, R"({"pack":)" + manifest + R"(,"packPath":)" + json_quoted(pack_path) +
                                 R"(,"created":true,"conflicts":[]})");
    EXPECT_EQ(harness.call("list_valheim_packs").text, "[" + manifest + "]");

    auto installed = harness.call("install_valheim_pack", R"({"packId":"my-pack","profileId":"p1"})");
    auto workspace = harness.storage().valheim.profiles_dir / "p1";
    // The count is 2 for the two plugin folders; Loose.dll does not add to it.
    EXPECT_EQ(installed.text, R"({"profileId":"p1","packId":"my-pack","workspacePath":)" + json_quoted(workspace) +
                                  R"(,"pluginCount":2,"configFiles":["A.cfg","b.cfg"],"conflicts":[]})");
}

// A pack imported again from another source while an install of it runs, the two sent one after
// the other without waiting: the profile holds one whole version of the pack, and the install's
// answer describes that version.
TEST(ValheimPackCommands, AReimportBesideAnInstallLeavesOneWholeVersion) {
    // Whether the two commands really overlap is a matter of timing, so one round would prove
    // little.
    constexpr int kTries = 40;
    constexpr int kConfigFiles = 60;
    testing::CommandHarness harness;
    testing::TempDir dir;
    // Version v: plugin folders Mod-0..Mod-v and every configuration file saying v.
    std::vector<std::string> sources;
    for (int v = 0; v < 2; ++v) {
        auto source = dir / ("source" + std::to_string(v));
        // The fixture's own plugins and configuration are switched off, as they would upset the
        // folder and file counts below.
        valheim::testing_packs::make_bepinex_source(source, {.plugins = false, .config = false});
        for (int m = 0; m <= v; ++m) {
            testing::write_file(source / "BepInEx/plugins" / ("Mod-" + std::to_string(m)) / "mod.dll", "mod");
        }
        for (int c = 0; c < kConfigFiles; ++c) {
            testing::write_file(source / "BepInEx/config" / ("c" + std::to_string(c) + ".cfg"),
                                "value = " + std::to_string(v) + "\n" + std::string(4096, '#'));
        }
        // Both sources carry the same pack name, so importing one replaces the other.
        sources.push_back(R"({"name":"My Pack","sourcePath":)" + json_quoted(source) + "}");
    }
    const auto workspace = harness.storage().valheim.profiles_dir / "p1";
    const std::string install = R"({"packId":"my-pack","profileId":"p1"})";
    // The pack has to be in the library before the loop, or the first install could run ahead of
    // the import and find nothing.
    ASSERT_EQ(harness.call("import_valheim_pack", sources[0]).kind, Kind::kValue);
    ASSERT_EQ(harness.call("install_valheim_pack", install).kind, Kind::kValue);

    // Counting from 1 makes the first round import version 1 over version 0. The rounds then
    // alternate, so each import brings the version the library does not hold.
    for (int i = 1; i <= kTries; ++i) {
        auto installed = harness.start("install_valheim_pack", install);
        auto imported = harness.start("import_valheim_pack", sources[i % 2]);
        const std::string what = "try " + std::to_string(i);
        auto install_answer = installed.get();
        ASSERT_EQ(install_answer.kind, Kind::kValue) << what << " " << install_answer.text;
        // The import must be finished too, so that the next round starts from a known version.
        ASSERT_EQ(imported.get().kind, Kind::kValue) << what;

        std::vector<std::string> plugins;
        for (const auto& entry : fs::directory_iterator(workspace / "BepInEx/plugins")) {
            plugins.push_back(entry.path().filename().string());
        }
        std::sort(plugins.begin(), plugins.end());
        // One folder means version 0 and two mean version 1. An empty folder gives -1, which the
        // next check stops before plugins.back() would read from an empty list.
        const int version = static_cast<int>(plugins.size()) - 1;
        ASSERT_TRUE(version == 0 || version == 1) << what;
        // The count alone would accept a lone Mod-1, so the last name in sorted order has to fit
        // as well.
        EXPECT_EQ(plugins.back(), "Mod-" + std::to_string(version)) << what;
        EXPECT_EQ(nlohmann::json::parse(install_answer.text).at("pluginCount"), version + 1) << what;
        int of_version = 0;
        for (int c = 0; c < kConfigFiles; ++c) {
            auto text = testing::read_file_text(workspace / "BepInEx/config" / ("c" + std::to_string(c) + ".cfg"));
            of_version += text.starts_with("value = " + std::to_string(version) + "\n") ? 1 : 0;
        }
        // Matching files are summed and compared once per try, so a mix fails with a single
        // number, such as 25 instead of 60.
        ASSERT_EQ(of_version, kConfigFiles) << what << ": configuration of two versions";
    }
}

TEST(ValheimPackCommands, PrepareInstallsBepInExIntoTheWorkspaceOnce) {
    testing::RuntimeServer server;  // keeps every endpoint on loopback and gives the fake environment
    server.start();
    const fs::path root = server.dir / "root";
    // The text "local" marks this package, so the copy in the workspace shows where it came from.
    testing::write_file(root / "runtime-packages/bepinex/5.4.23.5/BepInEx/core/BepInEx.Preloader.dll", "local");
    server.env.values["TALLOWBOX_ROOT"] = root.string();
    testing::CommandHarness harness;
    auto workspace = harness.storage().valheim.profiles_dir / "p1";

    EXPECT_EQ(harness.call("prepare_valheim_profile", R"({"profileId":"p1"})").text, json_quoted(workspace));
    EXPECT_EQ(testing::read_file_text(workspace / "BepInEx/core/BepInEx.Preloader.dll"), "local");
    // The package holds just core, so these two folders are made by the command.
    EXPECT_TRUE(fs::is_directory(workspace / "BepInEx/plugins"));
    EXPECT_TRUE(fs::is_directory(workspace / "BepInEx/config"));
    EXPECT_EQ(harness.call("valheim_profile_has_bepinex", R"({"profileId":"p1"})").text, "true");

    // An installed runtime is kept even when no package can be found any more.
    testing::write_file(workspace / "BepInEx/core/BepInEx.Preloader.dll", "installed");
    // No folder of this name was made, so the root offers no package to copy.
    server.env.values["TALLOWBOX_ROOT"] = (server.dir / "nowhere").string();
    EXPECT_EQ(harness.call("prepare_valheim_profile", R"({"profileId":"p1"})").text, json_quoted(workspace));
    EXPECT_EQ(testing::read_file_text(workspace / "BepInEx/core/BepInEx.Preloader.dll"), "installed");
}

TEST(ValheimPackCommands, CatalogInstallDecodesItsOptionalArguments) {
    testing::CommandHarness harness;
    // Explicit nulls count as absent optional values: the arguments decode, and it is the URL
    // check that refuses the call.
    auto refused = harness.call("install_valheim_catalog_release",
                                R"({"profileId":"p1","downloadUrl":"http://example.com/a.zip",)"
                                R"("contentSha256":null,"sizeBytes":null})");
    EXPECT_EQ(
        refused.text,
        R"({"code":"CATALOG_PACKAGE_SOURCE","message":"That package does not point to an expected tallowbox release URL."})");
    EXPECT_EQ(
        harness.call("install_valheim_catalog_release", R"({"profileId":"p1","downloadUrl":"x","sizeBytes":-1})").kind,
        Kind::kRefusal);
}

}  // namespace
}  // namespace tallowbox
