/*
 * Drives the pack commands as a caller would, with JSON arguments in and answer text out, over a
 * harness that owns the storage folders. Answers come in three kinds: a value, an error carrying a
 * code and message, and a refusal for arguments that cannot be decoded. Within a test the calls
 * share one storage, so their order matters.
 */
#include <gtest/gtest.h>

#include "platform/opener.h"
#include "platform/services.h"
#include "support/command_harness.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;
using Kind = ipc::Answer::Kind;

TEST(ValheimPackCommands, ProfileCommandsAnswerTheirJsonForms) {
    testing::CommandHarness harness;
    auto profiles = harness.storage().valheim_profiles_dir;

    auto has = harness.call("valheim_profile_has_bepinex", R"({"profileId":"p1"})");
    EXPECT_EQ(has.kind, Kind::kValue);
    EXPECT_EQ(has.text, "false");

    // Before anything is written, null means there is no art. The write also answers null, and the
    // next read returns the same bytes.
    EXPECT_EQ(harness.call("read_valheim_profile_art", R"({"profileId":"p1"})").text, "null");
    EXPECT_EQ(harness.call("write_valheim_profile_art", R"({"profileId":"p1","pngBytes":[137,80,0]})").text, "null");
    EXPECT_EQ(harness.call("read_valheim_profile_art", R"({"profileId":"p1"})").text, "[137,80,0]");
    // 256 does not fit in a byte, so the call is refused instead of the value being cut down.
    EXPECT_EQ(harness.call("write_valheim_profile_art", R"({"profileId":"p1","pngBytes":[256]})").kind, Kind::kRefusal);

    fs::create_directories(profiles / "p1/BepInEx/plugins/Author-Mod");
    EXPECT_EQ(harness.call("list_valheim_profile_plugins", R"({"profileId":"p1"})").text,
              R"([{"id":"author-mod","name":"Mod","folderName":"Author-Mod"}])");

    // This id would climb out of the profiles folder. It decodes as text, so the answer is an
    // error and not a refusal.
    auto bad = harness.call("list_valheim_profile_plugins", R"({"profileId":"../p1"})");
    EXPECT_EQ(bad.kind, Kind::kError);
    EXPECT_EQ(bad.text, R"({"code":"INVALID_PROFILE","message":"This profile cannot be opened on disk."})");

    // Comes after the other profile calls because it removes the p1 folder they use.
    EXPECT_EQ(harness.call("delete_game_profile", R"({"gameId":"valheim","profileId":"p1"})").text,
              R"({"removedFolder":true})");
    EXPECT_EQ(harness.call("delete_game_profile", R"({"gameId":"kenshi","profileId":"p1"})").text,
              R"({"removedFolder":false})");
}

TEST(ValheimPackCommands, OpenFolderShowsThePluginsFolderThroughTheOpener) {
    testing::CommandHarness harness;
    platform::FakeOpener opener;
    // The opener is declared first, so it outlives the scope that points to it.
    platform::ScopedPlatform scoped{{.opener = &opener}};
    EXPECT_EQ(harness.call("open_valheim_profile_folder", R"({"profileId":"p1"})").text, "null");
    auto plugins = harness.storage().valheim_profiles_dir / "p1/BepInEx/plugins";
    EXPECT_EQ(opener.opened(), std::vector<std::string>{"folder:" + plugins.string()});
    // The test made no p1 folder itself: opening it creates config as well as plugins.
    EXPECT_TRUE(fs::is_directory(harness.storage().valheim_profiles_dir / "p1/BepInEx/config"));

    // The opener's own reason does not reach the caller, who gets a fixed text.
    opener.failure = "no handler";
    auto failed = harness.call("open_valheim_profile_folder", R"({"profileId":"p1"})");
    EXPECT_EQ(failed.text, R"({"code":"OPEN_FOLDER","message":"Tallowbox could not open this profile mods folder."})");
}

TEST(ValheimPackCommands, CatalogInstallDecodesItsOptionalArguments) {
    testing::CommandHarness harness;
    // Null is accepted for both optional arguments, so the call gets as far as judging the
    // address.
    auto refused = harness.call("install_valheim_catalog_release",
                                R"({"profileId":"p1","downloadUrl":"http://example.com/a.zip",)"
                                R"("contentSha256":null,"sizeBytes":null})");
    EXPECT_EQ(refused.text,
              R"({"code":"CATALOG_PACKAGE_SOURCE","message":"That package does not point to an expected tallowbox release URL."})");
    // A negative size is refused while decoding, before the address "x" is judged.
    EXPECT_EQ(harness.call("install_valheim_catalog_release", R"({"profileId":"p1","downloadUrl":"x","sizeBytes":-1})").kind,
              Kind::kRefusal);
}

}  // namespace
}  // namespace tallowbox
