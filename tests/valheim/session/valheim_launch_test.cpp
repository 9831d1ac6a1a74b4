/*
 * Checks the launch of Valheim through Steam from the command down to the files, the started
 * program and the recorded session. A simulated world supplies the game folder, Steam, the process
 * list and a launcher that normally makes the game appear. A launch refuses bad input and running
 * games first, then writes Doorstop's files and the profile's output log, starts Steam, waits for
 * the game and records it in the session slot. The tests break one step at a time and check both
 * the error and what had or had not been written by then.
 */
#include "valheim/session/valheim_launch.h"

#include <algorithm>
#include <future>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/files/fs_error.h"
#include "core/files/leftover_temporaries.h"
#include "core/hashing.h"
#include "support/command_harness.h"
#include "support/file_size_limit.h"
#include "support/fake_windows.h"
#include "support/json_quote.h"
#include "support/linux_steam.h"
#include "support/pe_image.h"
#include "support/test_assemblies.h"
#include "valheim/packs/pack_fixture.h"
#include "valheim/session/doorstop_bootstrap.h"
#include "valheim/session/session_status.h"
#include "valheim/session/session_fixture.h"

namespace tallowbox::valheim {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Kind = ipc::Answer::Kind;
using tallowbox::testing::read_file_text;
using tallowbox::testing::write_file;
using testing_sessions::kGamePid;
using testing_sessions::SessionWorld;
using testing_sessions::StartedProgram;

using tallowbox::testing::json_quoted;

// How the game under Proton is told where a file is: drive Z: is the root folder.
std::string wine(const fs::path& file) {
    std::string text = file.string();
    // For example, /tmp/a/b.dll becomes Z:\tmp\a\b.dll.
    std::replace(text.begin(), text.end(), '/', '\\');
    return "Z:" + text;
}

// A BepInEx log of a start that loaded these plugins ("Name version" each, as the log gives them)
// and finished its chainloader.
std::string finished_bepinex_log(std::initializer_list<std::string_view> loaded) {
    // The first line names BepInEx without a "Loading [", so it adds nothing to the loaded
    // plugins.
    std::string log = "[Message:   BepInEx] BepInEx 5.4.23.2 - valheim\r\n";
    for (auto plugin : loaded) log += "[Info   :   BepInEx] Loading [" + std::string(plugin) + "]\r\n";
    return log + "[Message:   BepInEx] Chainloader startup complete\r\n";
}

class LaunchTest : public ::testing::Test {
protected:
    // The pack is passed as JSON text, so callers write the quotes themselves and null stays bare.
    // The profile id goes in unescaped, which lets a test pass a JSON escape such as \t within it.
    // The profile name has spaces around it on purpose: the tests expect them kept in the session
    // and trimmed in the window title.
    std::string launch_args(std::string_view mode, std::string_view profile_id = "p1",
                            std::string_view pack_json = "null") const {
        return R"({"installationPath":)" + json_quoted(world.game) + R"(,"profileId":")" + std::string(profile_id) +
               R"(","profileName":" My Pack ","packId":)" + std::string(pack_json) + R"(,"mode":")" +
               std::string(mode) + R"("})";
    }
    // Waits for the answer. A test that needs a launch still under way starts the command itself
    // with the same arguments.
    ipc::Answer launch(std::string_view mode, std::string_view profile_id = "p1", std::string_view pack_json = "null") {
        return harness.call("launch_valheim", launch_args(mode, profile_id, pack_json));
    }
    // A pack folder of BepInEx whose plugins `add_plugins` lays out, imported into the library.
    ipc::Answer import_pack(std::string_view name, void (*add_plugins)(const fs::path&)) {
        // The source folder is removed when this function returns, so a later launch or
        // installation works from the library's own copy.
        testing::TempDir source;
        // The fixture's own plugins are left out, so the expected names come from add_plugins
        // alone.
        testing_packs::make_bepinex_source(source.path(), {.plugins = false});
        add_plugins(source / "BepInEx/plugins");
        return harness.call("import_valheim_pack", R"({"sourcePath":)" + json_quoted(source.path()) + R"(,"name":")" +
                                                       std::string(name) + R"("})");
    }
    // Code and message go in without escaping, so they must not hold quotes or backslashes.
    std::string error(std::string_view code, std::string_view message) const {
        return R"({"code":")" + std::string(code) + R"(","message":")" + std::string(message) + R"("})";
    }
    fs::path profiles() { return harness.storage().valheim.profiles_dir; }
    fs::path preloader(std::string_view id = "p1") { return profiles() / id / "BepInEx/core/BepInEx.Preloader.dll"; }
    // Returns a copy of the shared pointer, so the session can be read after the lock is gone. It
    // is null when no session is recorded.
    std::shared_ptr<ValheimSession> session() { return **harness.storage().valheim.session_slot.lock(); }

    // Members are destroyed in reverse order: the harness goes first, then the windows it points
    // to, and last the simulated world it runs against.
    SessionWorld world;
    testing::FakeWindows windows;
    tallowbox::testing::CommandHarness harness{app_command_table(), &windows};
};

TEST_F(LaunchTest, AProfileLaunchStartsSteamWithDoorstopOnAndRecordsTheSession) {
    world.add_profile_runtime(profiles(), "p1");
    // A second BepInEx in the game folder is reported as present, but the Doorstop target stays
    // the profile's own preloader.
    write_file(world.game / "BepInEx/core/BepInEx.Preloader.dll", "game copy");
    // The plugin names this pack holds are the ones the session is expected to record further
    // down.
    testing_packs::make_library_pack(harness.storage().valheim.packs_dir / "pack1");

    auto answer = launch("profile", "p1", R"("pack1")");
    ASSERT_EQ(answer.kind, Kind::kValue) << answer.text;
    EXPECT_EQ(answer.text, R"({"profileId":"p1","mode":"profile","processId":4242,"executable":)" +
                               json_quoted(world.game / "valheim.exe") + R"(,"doorstopTarget":)" +
                               json_quoted(preloader()) + R"(,"logPath":)" +
                               json_quoted(profiles() / "p1/BepInEx/LogOutput.log") +
                               R"(,"profileName":" My Pack ","gameBepinexPresent":true})");
    // The exact argument list matters: the target assembly follows its switch as a separate
    // argument, in the form the game sees under Proton.
    EXPECT_EQ(world.launcher.started(),
              (std::vector<StartedProgram>{{world.steam.steam_command,
                                            {"-applaunch", "892970", "--doorstop-enabled", "true",
                                             "--doorstop-target-assembly", wine(preloader()), "-console"}}}));
    EXPECT_EQ(read_file_text(profiles() / "p1/session-output.log"),
              "Steam is starting Valheim. Waiting for the game process (profile:  My Pack )\nDoorstop target: " +
                  preloader().string() + "\n");

    auto recorded = session();
    // The pointer is read below, so a missing session has to stop the test here.
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->profile_id, "p1");
    EXPECT_EQ(recorded->profile_name, " My Pack ");
    EXPECT_EQ(recorded->process_id, kGamePid);
    // Kept beside the id, so that a later process given the same id is not taken for this game.
    EXPECT_EQ(recorded->process_start_time, testing_sessions::kGameStartTime);
    EXPECT_EQ(recorded->expected_plugins, (std::vector<std::string>{"ModName", "zeta"}));
    EXPECT_EQ(recorded->output_log_path, profiles() / "p1/session-output.log");
    EXPECT_EQ(recorded->doorstop_target, preloader());
    EXPECT_EQ(recorded->installation_path, world.game);
}

TEST(ExpectedPlugins, AreTheModsPluginsElseTheirNames) {
    using Plugins = std::vector<PackPlugin>;
    PackManifest manifest;
    // No plugin list means the assembly could not be read, and the mod's name stands in. An empty
    // list means it was read and holds no plugin, so MMHOOK is expected nowhere. Of two plugins
    // with one GUID the first counts, and plugins with an empty GUID are not treated as copies of
    // each other. The result follows the order of the mods.
    manifest.mods = {
        {"a", "Unread", "A-Unread-1.0.0", std::nullopt},
        {"b", "MMHOOK", "MMHOOK", Plugins{}},
        {"c", "TrashItems", "virtuaCode-TrashItems-1.2.10",
         Plugins{{"com.example.trash", "Trash Items Mod", "1.2.10"}, {"com.example.extras", "Trash Extras", "0.3.0"}}},
        // A copy of a plugin in a second folder loads once; plugins without a GUID are kept.
        {"d", "Copy", "Copy", Plugins{{"com.example.trash", "Trash Items Mod", "1.2.9"}, {"", "No Guid", "1.0"}}},
        {"e", "Other", "Other", Plugins{{"", "No Guid Two", "1.0"}}},
    };
    EXPECT_EQ(collect_expected_plugins(manifest),
              (std::vector<std::string>{"Unread", "Trash Items Mod", "Trash Extras", "No Guid", "No Guid Two"}));
}

// A pack as players share them: plugin folders named as Thunderstore and Nexus Mods name them,
// plugins whose names are unlike their folders, a two-plugin assembly, a nested one, hook
// libraries, data folders and a .dll cut short.
void add_real_plugins(const fs::path& plugins) {
    // Writes a test assembly under another path, cut to the given number of bytes; the default
    // size keeps it whole.
    auto place = [&](std::string_view assembly, const fs::path& target, std::size_t size = std::string::npos) {
        write_file(plugins / target, read_file_text(testing::test_assembly(assembly)).substr(0, size));
    };
    place("Jotunn", "Jotunn-1138-2-7-2-1657233057/Jotunn.dll");
    place("SimpleElevators", "SimpleElevators-2447-1-3-0-1757694269/SimpleElevators.dll");
    place("TwoPlugins", "virtuaCode-TrashItems-1.2.10/TrashItems.dll");
    place("CreatureLevelControl", "Smoothbrain-CreatureLevelAndLootControl-4.5.12/CreatureLevelControl.dll");
    place("SpeedyPaths", "Speedy Paths-452-1-0-9-1761799111/SpeedyPaths.dll");
    place("Nested", "Author-Nested-1.0.0/plugins/Nested.dll");
    place("Furniture", "Moebel/Furniture.dll");
    // The same assembly without plugins stands in for two hook libraries; neither name may turn up
    // among the expected plugins.
    place("Library", "MMHOOK/MMHOOK_assembly_valheim.dll");
    place("Library", "HookGenPatcher/HookGenPatcher.dll");
    // Folders holding no assembly at all are expected by nothing either.
    write_file(plugins / "Translations/English.json", "{}");
    write_file(plugins / "SFX/hit.wav", "RIFF");
    // Cut to 1000 bytes, the assembly no longer gives its plugins, so the mod is expected by its
    // name, "Thing".
    place("Jotunn", "Author-Thing-1.0.0/Thing.dll", 1000);
}

TEST_F(LaunchTest, ARealPackIsExpectedByItsPluginNamesAndOnlyThePluginNotLoadedIsMissing) {
    world.add_profile_runtime(profiles(), "p1");
    auto imported = import_pack("Real Pack", add_real_plugins);
    ASSERT_EQ(imported.kind, Kind::kValue) << imported.text;
    // The library's id comes from the pack's name: "Real Pack" becomes "real-pack".
    ASSERT_EQ(launch("profile", "p1", R"("real-pack")").kind, Kind::kValue);

    // The order follows the mods, not the plugin names: the plugin from the Moebel folder stands
    // between Jotunn and Nested. The literals are split because a hex escape takes in each hex
    // digit that follows, and the "be" after it would become part of the escape.
    const std::vector<std::string> expected = {"Creature Level & Loot Control",
                                               "Jotunn",
                                               "\xC3\x9C"
                                               "ber M\xC3\xB6"
                                               "bel",
                                               "Nested Plugin",
                                               "Simple Elevators",
                                               "SpeedyPaths",
                                               "Thing",
                                               "Trash Items Mod",
                                               "Trash Extras"};
    EXPECT_EQ(session()->expected_plugins, expected);
    // All expected plugins but one are listed. The "v1.0.9" has to be recognised as a version, or
    // SpeedyPaths would count as missing too.
    write_file(profiles() / "p1/BepInEx/LogOutput.log",
               finished_bepinex_log({"Jotunn 2.7.2", "Simple Elevators 1.3.0", "Trash Items Mod 1.2.10",
                                     "Trash Extras 0.3.0", "SpeedyPaths v1.0.9", "Nested Plugin 0.1.0",
                                     "\xC3\x9C"
                                     "ber M\xC3\xB6"
                                     "bel 0.2.0",
                                     "Thing 1.0.0"}));
    // Only the names in the log matter here; the status holds them against the names recorded at
    // launch.
    auto status = describe_valheim_session(**harness.storage().valheim.session_slot.lock());
    EXPECT_TRUE(status.chainloader_complete);
    EXPECT_EQ(status.missing_plugins, std::vector<std::string>{"Creature Level & Loot Control"});
}

TEST(ExpectedPlugins, ALooseAssemblyIsExpectedByItsPluginsElseByItsName) {
    PackManifest manifest;
    // A loose assembly has no folder name; its file name comes last instead. Reading its plugins
    // works as for a folder, and without them the name stands in.
    manifest.mods = {
        {"jotunn-dll", "Jotunn", "", std::vector<PackPlugin>{{"com.jotunn.jotunn", "Jotunn", "2.7.2"}}, "Jotunn.dll"},
        {"cut-dll", "Cut", "", std::nullopt, "Cut.dll"},
    };
    EXPECT_EQ(collect_expected_plugins(manifest), (std::vector<std::string>{"Jotunn", "Cut"}));
}

// Plugins as most real packs hold them: loose in plugins/, beside a library, files that are no
// .NET assembly (empty, text, a native library), and one plugin in a folder.
void add_loose_plugins(const fs::path& plugins) {
    // These assemblies are written whole.
    auto place = [&](std::string_view assembly, const fs::path& target) {
        write_file(plugins / target, read_file_text(testing::test_assembly(assembly)));
    };
    place("Jotunn", "Jotunn.dll");
    place("SimpleElevators", "SimpleElevators.dll");
    place("TwoPlugins", "TrashItems.dll");
    place("CreatureLevelControl", "CreatureLevelControl.dll");
    // A library without plugins, lying loose: it appears neither in the profile's list nor among
    // the expected plugins.
    place("Library", "YamlDotNet.dll");
    place("SpeedyPaths", "Speedy Paths/SpeedyPaths.dll");
    const std::string text = "// ValheimRecycle, saved under the wrong name\n" + std::string(850, '/') + "\n";
    // None of these files is a .NET assembly. The loose ones are left out of the profile's list,
    // while the Recycle and Native folders are still listed, with no plugins. This differs from an
    // assembly cut short, which is expected by name.
    write_file(plugins / "Empty.dll", "");
    write_file(plugins / "ValheimRecycle.dll", text);
    write_file(plugins / "Recycle/ValheimRecycle.dll", text);
    write_file(plugins / "Native/lib.dll", testing::build_pe_image());
}

TEST_F(LaunchTest, APackOfLoosePluginsIsListedAndExpectedAndOnlyTheLoosePluginNotLoadedIsMissing) {
    // The pack brings BepInEx with it, so installing it gives the profile what a modded launch
    // needs and no runtime has to be added by hand.
    auto imported = import_pack("Loose Pack", add_loose_plugins);
    ASSERT_EQ(imported.kind, Kind::kValue) << imported.text;
    auto installed = harness.call("install_valheim_pack", R"({"packId":"loose-pack","profileId":"p1"})");
    ASSERT_EQ(installed.kind, Kind::kValue) << installed.text;

    // The profile lists the loose plugins by their files, the folders as before; nothing else.
    auto listed = harness.call("list_valheim_profile_plugins", R"({"profileId":"p1"})");
    // Builds the entry of a loose plugin, which has an empty folder name and a file name. Entries
    // for folders have it the other way round, with no file name at all, so they are written out
    // below.
    auto plugin = [](std::string_view id, std::string_view name, std::string_view file, std::string_view plugins) {
        return R"({"id":")" + std::string(id) + R"(","name":")" + std::string(name) +
               R"(","folderName":"","fileName":")" + std::string(file) + R"(","plugins":[)" + std::string(plugins) +
               "]}";
    };
    // The entries are ordered by name, folders and files mixed. The id of a loose file is its file
    // name split at the capitals, in lower case and with the dot replaced: TrashItems.dll gives
    // trash-items-dll.
    EXPECT_EQ(listed.text,
              "[" +
                  plugin("creature-level-control-dll", "CreatureLevelControl", "CreatureLevelControl.dll",
                         R"({"guid":"org.example.creaturelevelcontrol","name":"Creature Level & Loot Control",)"
                         R"("version":"4.5.12"})") +
                  "," +
                  plugin("jotunn-dll", "Jotunn", "Jotunn.dll",
                         R"({"guid":"com.jotunn.jotunn","name":"Jotunn","version":"2.7.2"})") +
                  R"(,{"id":"native","name":"Native","folderName":"Native","plugins":[]},)" +
                  R"({"id":"recycle","name":"Recycle","folderName":"Recycle","plugins":[]},)" +
                  plugin("simple-elevators-dll", "SimpleElevators", "SimpleElevators.dll",
                         R"({"guid":"com.example.simpleelevators","name":"Simple Elevators","version":"1.3.0"})") +
                  R"(,{"id":"speedy-paths","name":"Speedy Paths","folderName":"Speedy Paths","plugins":[)"
                  R"({"guid":"com.example.speedypaths","name":"SpeedyPaths","version":"1.0.9"}]},)" +
                  plugin("trash-items-dll", "TrashItems", "TrashItems.dll",
                         R"({"guid":"com.example.trashitems","name":"Trash Items Mod","version":"1.2.10"},)"
                         R"({"guid":"com.example.trashitems.extras","name":"Trash Extras","version":"0.3.0"})") +
                  "]");

    ASSERT_EQ(launch("profile", "p1", R"("loose-pack")").kind, Kind::kValue);
    // Native and Recycle have empty plugin lists and add nothing, so the six names come from the
    // five readable assemblies, one of which holds two plugins.
    EXPECT_EQ(session()->expected_plugins,
              (std::vector<std::string>{"Creature Level & Loot Control", "Jotunn", "Simple Elevators", "SpeedyPaths",
                                        "Trash Items Mod", "Trash Extras"}));
    // The log names all of them except the plugin from CreatureLevelControl.dll, which must then
    // be the only one missing.
    write_file(profiles() / "p1/BepInEx/LogOutput.log",
               finished_bepinex_log({"Jotunn 2.7.2", "Simple Elevators 1.3.0", "Trash Items Mod 1.2.10",
                                     "Trash Extras 0.3.0", "SpeedyPaths 1.0.9"}));
    auto status = harness.call("valheim_session_status", "{}");
    EXPECT_NE(status.text.find(R"("missingPlugins":["Creature Level & Loot Control"])"), std::string::npos)
        << status.text;
}

TEST_F(LaunchTest, AVanillaLaunchInstallsDoorstopSwitchedOff) {
    // No profile runtime is set up here: a vanilla launch does not need BepInEx in the profile.
    auto answer = launch("vanilla");
    ASSERT_EQ(answer.kind, Kind::kValue) << answer.text;
    EXPECT_NE(answer.text.find(R"("mode":"vanilla","processId":4242,)"), std::string::npos);
    EXPECT_NE(answer.text.find(R"("doorstopTarget":null,)"), std::string::npos);
    EXPECT_NE(answer.text.find(R"("gameBepinexPresent":false})"), std::string::npos);
    // Doorstop is switched off by argument and no target is passed, while its library is still
    // installed into the game folder.
    EXPECT_EQ(world.launcher.started(),
              (std::vector<StartedProgram>{
                  {world.steam.steam_command, {"-applaunch", "892970", "--doorstop-enabled", "false", "-console"}}}));
    auto library = read_file_text(world.game / "winhttp.dll");
    // Compared as one truth value, so a mismatch does not print the bytes of the library.
    EXPECT_TRUE(library == std::string(world.library.begin(), world.library.end()));
    EXPECT_EQ(read_file_text(world.game / ".doorstop_version"), "4.4.0");
    EXPECT_EQ(read_file_text(world.game / "doorstop_config.ini"), kDoorstopConfig);
    // The check above compares the file with the constant itself and would follow any edit of it;
    // the fixed length notices an edit that changes the size.
    EXPECT_EQ(kDoorstopConfig.size(), 495u);
    EXPECT_EQ(read_file_text(profiles() / "p1/session-output.log"),
              "Steam is starting Valheim. Waiting for the game process (vanilla:  My Pack )\n");
    EXPECT_FALSE(session()->doorstop_target);
    EXPECT_TRUE(session()->expected_plugins.empty());
}

TEST_F(LaunchTest, RefusalsBeforeAnythingIsWritten) {
    // With its runtime in place, p1 can fail only for the reason named in its case; p2 has none
    // and shows the missing runtime.
    world.add_profile_runtime(profiles(), "p1");
    struct Case {
        std::string mode;
        std::string profile_id;
        std::string pack;
        std::string expected;
    };
    // The mode is matched exactly, so "Profile" is refused like an empty one. The pack is read
    // even for a vanilla launch, and an id with white space around it is refused rather than
    // trimmed. In "p1\\t" the backslash reaches the JSON, where it makes a tab.
    const Case cases[] = {
        {"Profile", "p1", "null", error("INVALID_LAUNCH", "Choose vanilla or a pack profile.")},
        {"", "p1", "null", error("INVALID_LAUNCH", "Choose vanilla or a pack profile.")},
        {"vanilla", "p1", R"("missing")", error("PACK_READ", "Tallowbox cannot read a pack manifest.")},
        {"profile", "../p1", "null", error("INVALID_PROFILE", "This profile cannot be opened on disk.")},
        {"vanilla", " p1", "null", error("INVALID_PROFILE", "This profile cannot be opened on disk.")},
        {"vanilla", "p1\\t", "null", error("INVALID_PROFILE", "This profile cannot be opened on disk.")},
        {"profile", "p2", "null",
         error("RUNTIME_MISSING",
               "This profile does not contain BepInEx. Install a pack before launching it as a modded setup.")},
    };
    for (const auto& c : cases) {
        auto answer = launch(c.mode, c.profile_id, c.pack);
        EXPECT_EQ(answer.text, c.expected) << c.mode << " " << c.profile_id;
    }
    // After all the refusals the game folder must still be without Doorstop, Steam not started and
    // the slot empty.
    EXPECT_FALSE(fs::exists(world.game / "doorstop_config.ini"));
    EXPECT_FALSE(fs::exists(world.game / "winhttp.dll"));
    EXPECT_TRUE(world.launcher.started().empty());
    EXPECT_FALSE(session());
}

TEST_F(LaunchTest, AFolderInPlaceOfAGameFileFailsTheLaunch) {
    // A folder of the right name is not enough: valheim.exe has to be a file.
    fs::remove(world.game / "valheim.exe");
    fs::create_directories(world.game / "valheim.exe");
    EXPECT_EQ(launch("vanilla").text,
              error("INVALID_INSTALLATION", "The connected folder does not contain valheim.exe."));
    // The file is put back so that the second launch passes the check of the installation and
    // fails at winhttp.dll instead.
    fs::remove(world.game / "valheim.exe");
    write_file(world.game / "valheim.exe", "MZ");
    fs::create_directories(world.game / "winhttp.dll");
    EXPECT_EQ(launch("vanilla").text,
              error("DOORSTOP_BOOTSTRAP",
                    "Tallowbox could not install Doorstop (winhttp.dll) into the Valheim folder. Without it, the "
                    "profile BepInEx log never appears."));
    EXPECT_TRUE(world.launcher.started().empty());
}

// An existing library and its version file stay as they are, whatever they hold. The configuration
// is written again at each launch, so hand edits to it do not last.
TEST_F(LaunchTest, ExistingDoorstopFilesAreKeptAndTheConfigurationIsRewritten) {
    write_file(world.game / "winhttp.dll", "another doorstop");
    write_file(world.game / ".doorstop_version", "4.3.0");
    write_file(world.game / "doorstop_config.ini", "[General]\nenabled = true\n");
    ASSERT_EQ(launch("vanilla").kind, Kind::kValue);
    EXPECT_EQ(read_file_text(world.game / "winhttp.dll"), "another doorstop");
    EXPECT_EQ(read_file_text(world.game / ".doorstop_version"), "4.3.0");
    EXPECT_EQ(read_file_text(world.game / "doorstop_config.ini"), kDoorstopConfig);
}

TEST_F(LaunchTest, ABuildWithoutTheLibraryRefusesToInstallDoorstopButUsesOneAlreadyThere) {
    // For the rest of this test the build has no library to install.
    ScopedDoorstopLibrary none{std::nullopt};
    EXPECT_EQ(launch("vanilla").text,
              error("DOORSTOP_BOOTSTRAP",
                    "This Tallowbox build does not include Doorstop (winhttp.dll), so it cannot set up the Valheim "
                    "folder for launches. Install an official Tallowbox build, then try Play again."));
    // Reads the first entry of the folder, and the next line makes sure it is the only one: the
    // refused launch left nothing behind.
    EXPECT_EQ(fs::directory_iterator(world.game)->path().filename(), "valheim.exe");
    EXPECT_EQ(std::distance(fs::directory_iterator(world.game), fs::directory_iterator()), 1);

    // The library is needed only when the folder has none, so the launch now goes on and writes
    // the configuration.
    write_file(world.game / "winhttp.dll", "installed earlier");
    EXPECT_EQ(launch("vanilla").kind, Kind::kValue);
    EXPECT_EQ(read_file_text(world.game / "doorstop_config.ini"), kDoorstopConfig);
}

TEST_F(LaunchTest, WriteFailuresNameTheirStep) {
    struct Case {
        FsStep step;
        fs::path scope;
        std::string expected;
    };
    // The cases share one world and run in the order of the launch, so files written by an earlier
    // case stay for the later ones. The empty expectation marks a failure that does not stop the
    // launch: without its version file Doorstop still counts as installed.
    const Case cases[] = {
        {FsStep::kCreateDir, profiles(), error("PROFILE_WRITE", "Tallowbox cannot create the profile session folder.")},
        // Written beside its place, then renamed into it.
        {FsStep::kRename, world.game / "doorstop_config.ini",
         error("DOORSTOP_BOOTSTRAP", "Tallowbox could not write doorstop_config.ini into the Valheim folder.")},
        {FsStep::kOpen, profiles() / "p1/session-output.log",
         error("LAUNCH_FAILED", "Tallowbox cannot write the profile launch log.")},
        {FsStep::kWrite, profiles() / "p1/session-output.log",
         error("LAUNCH_FAILED", "Tallowbox cannot write the profile launch log.")},
        {FsStep::kRename, world.game / ".doorstop_version", ""},
    };
    for (const auto& c : cases) {
        // The fault ends with each round, so it never reaches the next case.
        ScopedFsFault fault(c.step, c.scope, std::errc::permission_denied);
        auto answer = launch("vanilla");
        if (c.expected.empty()) {
            EXPECT_EQ(answer.kind, Kind::kValue) << answer.text;
            harness.storage().valheim.session_slot.lock().value()->reset();
        } else {
            EXPECT_EQ(answer.text, c.expected) << c.scope;
        }
    }
    // The first four cases fail before Steam is reached; only the one with the failed version file
    // starts it.
    EXPECT_EQ(world.launcher.started().size(), 1u);
}

TEST_F(LaunchTest, ADoorstopLibraryCutShortByAFullDiskIsNotKeptForTheNextLaunch) {
    // The limit of 8192 bytes is smaller than the library, so its write breaks off partway, as it
    // would on a full disk.
    auto answer = tallowbox::testing::under_file_size_limit(8192, [&] {
        auto installed = install_doorstop_bootstrap(world.game);
        return std::string(installed ? "installed" : installed.error().code);
    });
    EXPECT_EQ(answer, "DOORSTOP_BOOTSTRAP");
    // A library that is already there is kept, so a half-written one left behind would be taken as
    // installed by each later launch and never be replaced.
    EXPECT_FALSE(fs::exists(world.game / "winhttp.dll"));
    for (const auto& entry : fs::directory_iterator(world.game)) {
        // The temporary written beside the target has to go as well, not only the target.
        EXPECT_FALSE(is_atomic_replace_temporary(entry.path().filename().native())) << entry.path();
    }
    // Without the limit the next attempt installs the library at its full size.
    ASSERT_TRUE(install_doorstop_bootstrap(world.game));
    EXPECT_EQ(fs::file_size(world.game / "winhttp.dll"), kDoorstopLibrarySize);
}

TEST_F(LaunchTest, SteamThatIsMissingOrCannotStartFailsAfterTheFilesAreWritten) {
    // Steam is looked for after the files are written, so the output log and the configuration
    // exist although the launch failed.
    fs::remove(world.steam.steam_command);
    EXPECT_EQ(
        launch("vanilla").text,
        error("STEAM_NOT_FOUND", "Steam was not found. Install Steam or repair its install, then try Play again."));
    EXPECT_EQ(read_file_text(profiles() / "p1/session-output.log"),
              "Steam is starting Valheim. Waiting for the game process (vanilla:  My Pack )\n");
    EXPECT_EQ(read_file_text(world.game / "doorstop_config.ini"), kDoorstopConfig);

    // The command is put back so that the next failures come from starting it, not from finding
    // it.
    tallowbox::testing::write_script(world.steam.steam_command, "exit 0\n");
    world.launcher.failure = std::make_error_code(std::errc::permission_denied);
    EXPECT_EQ(launch("vanilla").text,
              error("PERMISSION_FAILURE", "Tallowbox does not have permission to start Steam."));
    // A refused permission has an error code of its own; another failure to start is reported as
    // Steam not found, with a message that differs from the missing command's.
    world.launcher.failure = std::make_error_code(std::errc::executable_format_error);
    EXPECT_EQ(launch("vanilla").text,
              error("STEAM_NOT_FOUND", "Steam could not be started. Confirm Steam is installed, then try Play again."));
    // None of the three failed launches may leave a session behind, or the next attempt would be
    // refused.
    EXPECT_FALSE(session());
}

TEST_F(LaunchTest, OnALinuxSteamTheSteamCommandGetsTheWinePathOfThePreloader) {
    const auto& steam = world.steam;
    world.add_profile_runtime(profiles(), "p1");

    auto answer = launch("profile");
    ASSERT_EQ(answer.kind, Kind::kValue) << answer.text;
    EXPECT_EQ(world.launcher.started(),
              (std::vector<StartedProgram>{{steam.steam_command,
                                            {"-applaunch", "892970", "--doorstop-enabled", "true",
                                             "--doorstop-target-assembly", wine(preloader()), "-console"}}}));
    // The answer keeps the host's path. Only the argument for the game uses the Z: form, so the
    // two must not be swapped.
    EXPECT_NE(answer.text.find(R"("doorstopTarget":)" + json_quoted(preloader())), std::string::npos);
}

TEST_F(LaunchTest, TheNativeLinuxBuildIsNamedAsSuch) {
    fs::remove(world.game / "valheim.exe");
    // The literal is split because the E would otherwise be read as part of the hex escape.
    write_file(world.game / "valheim.x86_64",
               "\x7f"
               "ELF");
    // With the Windows executable gone, the Linux one leads to a message of its own instead of the
    // general one about a missing valheim.exe.
    EXPECT_EQ(launch("vanilla").text,
              error("INVALID_INSTALLATION",
                    "This folder holds the native Linux build of Valheim. Tallowbox profiles need the Windows build "
                    "run by Proton: in Steam, open Valheim → Properties → Compatibility, force a Proton version, and "
                    "let Steam update the game."));
    EXPECT_TRUE(world.launcher.started().empty());
}

TEST_F(LaunchTest, AGameFolderThatVanishedIsNamed) {
    // The whole folder goes, not just the executable, and the message then names the path instead
    // of asking for a file in it.
    fs::remove_all(world.game);
    EXPECT_EQ(launch("vanilla").text,
              error("INVALID_INSTALLATION",
                    "Valheim's folder " + world.game.string() + " no longer exists. Choose the Valheim folder again."));
    EXPECT_TRUE(world.launcher.started().empty());
}

TEST_F(LaunchTest, NoGameWithinNinetySecondsTimesOutAndKeepsTheSlot) {
    // Steam still starts, but no game appears in the process list.
    world.launcher.on_start = nullptr;
    auto answer = launch("vanilla");
    EXPECT_EQ(answer.text, error("LAUNCH_FAILED", "Timed out waiting for valheim.exe after Steam launch."));
    // One look for a game already running, then one every half second of the wait.
    EXPECT_EQ(world.processes.snapshots_taken(), 1 + 180);
    // A launch that timed out records nothing, so it does not block the next one.
    EXPECT_FALSE(session());
}

TEST_F(LaunchTest, ALiveSessionBlocksEveryLaunchUntilItsGameExits) {
    world.add_profile_runtime(profiles(), "p1");
    ASSERT_EQ(launch("vanilla", "p1").kind, Kind::kValue);
    // p2 has no BepInEx, yet the running session is what gets reported, so that check comes before
    // the one for the runtime.
    EXPECT_EQ(launch("profile", "p2").text,
              error("PROFILE_RUNNING",
                    "Valheim is already running from Tallowbox. Exit that session before launching another profile."));
    // Even the running profile itself cannot be launched a second time.
    EXPECT_EQ(launch("vanilla", "p1").kind, Kind::kError);

    // Nothing else has to be called in between: the launch notices the ended game itself and frees
    // the slot.
    world.processes.remove(kGamePid);
    auto relaunched = launch("profile", "p1");
    ASSERT_EQ(relaunched.kind, Kind::kValue) << relaunched.text;
    EXPECT_EQ(session()->mode, ValheimLaunchMode::kProfile);
    // The output log is appended to, not replaced: the line of the vanilla launch stands before
    // those of the profile launch.
    EXPECT_EQ(read_file_text(profiles() / "p1/session-output.log"),
              "Steam is starting Valheim. Waiting for the game process (vanilla:  My Pack )\n"
              "Steam is starting Valheim. Waiting for the game process (profile:  My Pack )\n"
              "Doorstop target: " +
                  preloader().string() + "\n");
}

TEST_F(LaunchTest, AnotherValheimGivenTheEndedGamesIdIsNotTakenForTheSession) {
    ASSERT_EQ(launch("vanilla", "p1").kind, Kind::kValue);
    world.processes.remove(kGamePid);
    // A Valheim started from Steam gets the id.
    world.processes.add({kGamePid, "valheim.exe", testing_sessions::kGameStartTime + 1});
    // The id matches the recorded session but the start time is one higher, so the session is
    // dropped. The game is then met as one started elsewhere, which is why this message differs
    // from the one for a live session.
    EXPECT_EQ(launch("vanilla", "p2").text,
              error("PROFILE_RUNNING",
                    "Valheim is already running, started outside Tallowbox or before Tallowbox was restarted. Close "
                    "the game first, then try Play again."));
    world.processes.remove(kGamePid);
    auto relaunched = launch("vanilla", "p2");
    ASSERT_EQ(relaunched.kind, Kind::kValue) << relaunched.text;
    // Two starts out of three launches: the refused one never reached Steam.
    EXPECT_EQ(world.launcher.started().size(), 2u);
}

TEST_F(LaunchTest, APaddedFormOfTheRunningProfilesIdIsRefusedByEveryCommand) {
    ASSERT_EQ(launch("vanilla", "pad").kind, Kind::kValue);
    const std::string config_text = "[General]\nEnabled = false\n";
    // The file exists and the hash below matches it, so only the form of the id can make the
    // commands fail.
    write_file(profiles() / "pad/BepInEx/config/a.cfg", config_text);
    const std::string hash = sha256_hex(config_text);
    const std::string invalid = error("INVALID_PROFILE", "This profile cannot be opened on disk.");

    // JSON texts of the id "pad" with white space around it.
    for (std::string id : {R"(" pad")", R"("pad ")", R"(" pad ")", R"("\tpad")", R"("pad\n")", R"("\u2003pad")"}) {
        // Both commands that change files and commands that only read them are covered. An id that
        // was trimmed somewhere would reach the folder of the running profile, past a guard that
        // compares ids exactly.
        const std::pair<std::string_view, std::string> calls[] = {
            {"save_valheim_config",
             R"({"profileId":)" + id + R"(,"request":["a.cfg",")" + hash + R"(","text","changed",null]})"},
            {"restore_valheim_mod_defaults",
             R"({"profileId":)" + id + R"(,"fileName":"a.cfg","expectedHash":")" + hash + R"("})"},
            {"restore_valheim_pack_defaults",
             R"({"profileId":)" + id + R"(,"fileName":"a.cfg","expectedHash":")" + hash + R"("})"},
            {"delete_game_profile", R"({"gameId":"valheim","profileId":)" + id + "}"},
            {"list_valheim_configs", R"({"profileId":)" + id + "}"},
            {"load_valheim_config", R"({"profileId":)" + id + R"(,"fileName":"a.cfg"})"},
        };
        for (const auto& [command, args] : calls) {
            EXPECT_EQ(harness.call(command, args).text, invalid) << command << " " << id;
        }
    }
    // The hash was right throughout, so this file would have changed if one of the calls had gone
    // through.
    EXPECT_EQ(read_file_text(profiles() / "pad/BepInEx/config/a.cfg"), config_text);
    EXPECT_EQ(session()->profile_id, "pad");
    // The exact id gets past the check of its form and is stopped by the live session instead, and
    // the folder stays.
    EXPECT_EQ(harness.call("delete_game_profile", R"({"gameId":"valheim","profileId":"pad"})").text,
              error("PROFILE_RUNNING", "Exit the live Valheim session for this profile before deleting it."));
    EXPECT_TRUE(fs::is_directory(profiles() / "pad"));
    EXPECT_EQ(world.launcher.started().size(), 1u);
}

TEST_F(LaunchTest, ALaunchWaitingForItsGameLeavesEveryOtherCommandAnswering) {
    // Steam starts no game, and the launch's first look for it is held until the test lets go:
    // the launch holds the session slot all that time.
    world.launcher.on_start = nullptr;
    // Shared with the hook, which keeps its own reference and may still run when this function has
    // already been left.
    auto looking = std::make_shared<std::promise<void>>();
    auto looked = looking->get_future();
    // Dropping it unset lets the launch go too, should the test stop early.
    auto let_go = std::make_unique<std::promise<void>>();
    // The launch's first look is for a game already running; the second is in its wait.
    world.processes.before_snapshot = [looking, released = let_go->get_future().share()](int taken) {
        // The number is how many snapshots came before this one, so 1 stands for the second look.
        if (taken != 1) return;
        // Tells the test that the launch is inside its wait, then holds it there until the other
        // promise is set or dropped.
        looking->set_value();
        released.wait();
    };
    // Only a command that never answers reaches it.
    constexpr auto kGenerous = 60s;
    // Started without waiting for the answer. The next line makes sure that the launch holds the
    // slot before other commands are sent.
    auto launched = harness.start("launch_valheim", launch_args("vanilla"));
    ASSERT_EQ(looked.wait_for(kGenerous), std::future_status::ready);

    // The page polls status and resources every 2 s without waiting for earlier answers.
    std::vector<std::future<ipc::Answer>> polls;
    // A hundred calls that cannot be answered yet. The commands sent after them must still get
    // through, so waiting calls may not use up whatever runs the others.
    for (int i = 0; i < 50; ++i) {
        polls.push_back(harness.start("valheim_session_status"));
        polls.push_back(harness.start("valheim_session_resources"));
    }
    write_file(profiles() / "p2/BepInEx/config/a.cfg", "[General]\nEnabled = true\n");
    auto configs = harness.start("list_valheim_configs", R"({"profileId":"p2"})");
    auto saved = harness.start("save_state", R"({"json":"{}"})");
    // A Kenshi profile's deletion waits for no Valheim slot; a Valheim one's waits for the session's.
    auto kenshi_deleted = harness.start("delete_game_profile", R"({"gameId":"kenshi","profileId":"p2"})");
    auto valheim_deleted = harness.start("delete_game_profile", R"({"gameId":"valheim","profileId":"p2"})");
    ASSERT_EQ(kenshi_deleted.wait_for(kGenerous), std::future_status::ready);
    // No Kenshi folder was made for p2, hence false; the answer arrives while the Valheim slot is
    // still held.
    EXPECT_EQ(kenshi_deleted.get().text, R"({"removedFolder":false})");
    ASSERT_EQ(configs.wait_for(kGenerous), std::future_status::ready);
    EXPECT_NE(configs.get().text.find(R"("fileName":"a.cfg")"), std::string::npos);
    ASSERT_EQ(saved.wait_for(kGenerous), std::future_status::ready);
    // What the save makes of the small document does not matter here, only that the command
    // answered and was not refused.
    EXPECT_NE(saved.get().kind, Kind::kRefusal);
    // The polls are parked behind the launch, as they always were: they answer once it ends.
    EXPECT_EQ(polls.front().wait_for(0s), std::future_status::timeout);
    EXPECT_EQ(valheim_deleted.wait_for(0s), std::future_status::timeout);

    // From here the launch runs through its remaining looks, times out and releases the slot.
    let_go->set_value();
    ASSERT_EQ(launched.wait_for(kGenerous), std::future_status::ready);
    EXPECT_EQ(launched.get().text, error("LAUNCH_FAILED", "Timed out waiting for valheim.exe after Steam launch."));
    for (auto& poll : polls) {
        ASSERT_EQ(poll.wait_for(kGenerous), std::future_status::ready);
        // A value, not an error: the failed launch leaves the slot usable, and the polls find no
        // session in it.
        EXPECT_EQ(poll.get().kind, Kind::kValue);
    }
    ASSERT_EQ(valheim_deleted.wait_for(kGenerous), std::future_status::ready);
    // The folder exists because the configuration for p2 was written into it above.
    EXPECT_EQ(valheim_deleted.get().text, R"({"removedFolder":true})");
}

// A Valheim that no launch of this run started (from Steam, or before Tallowbox restarted) has the
// Doorstop files in use, and is no session of the profile: the launch is refused before it writes
// anything, and goes ahead once that game has ended.
TEST_F(LaunchTest, AGameRunningOutsideTallowboxIsRefusedBeforeAnythingIsWritten) {
    world.add_profile_runtime(profiles(), "p1");
    // Steam alone does not count as the game; the entry with id 99 does, though its name is in
    // capitals.
    world.processes.add({7, "steam"});
    world.processes.add({99, "VALHEIM.EXE", 77});
    for (const auto* mode : {"vanilla", "profile"}) {
        EXPECT_EQ(launch(mode).text,
                  error("PROFILE_RUNNING",
                        "Valheim is already running, started outside Tallowbox or before Tallowbox was restarted. "
                        "Close the game first, then try Play again."));
    }
    // The game folder still holds just the executable, with its content unchanged.
    EXPECT_EQ(tallowbox::testing::contents_at(world.game), (std::map<std::string, std::string>{{"valheim.exe", "MZ"}}));
    EXPECT_FALSE(fs::exists(profiles() / "p1/session-output.log"));
    EXPECT_TRUE(world.launcher.started().empty());
    EXPECT_FALSE(session());

    // The earlier refusals left nothing to clean up, so the same launch works as soon as the game
    // is gone.
    world.processes.remove(99);
    auto answer = launch("profile");
    ASSERT_EQ(answer.kind, Kind::kValue) << answer.text;
    EXPECT_EQ(session()->process_id, kGamePid);
}

TEST_F(LaunchTest, APoisonedSlotIsReportedAndNothingIsStarted) {
    harness.storage().valheim.session_slot.lock()->poison();
    // The slot is needed before Steam is started, so a lock that cannot be used stops the launch
    // early.
    EXPECT_EQ(launch("vanilla").text, error("SESSION_LOCK", "Launch state is unavailable."));
    EXPECT_TRUE(world.launcher.started().empty());
}

TEST_F(LaunchTest, ASuccessfulLaunchOpensTheSessionWindowOnItsOwnTask) {
    // The page shows at once, so no navigate request is made and exactly four requests follow.
    windows.page_shown_after_create = "tallowbox://localhost/session.html";
    ASSERT_EQ(launch("vanilla").kind, Kind::kValue);
    // The launch does not wait for the window: look for it for a bounded time.
    for (int i = 0; i < 3000 && windows.requests().size() < 4; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(windows.requests(),
              (std::vector<std::string>{"create:valheim-session:session.html", "unminimize:valheim-session",
                                        "show:valheim-session", "focus:valheim-session"}));
    // The title was set when the window was created. The launch passed the name with spaces around
    // it; the window trims them.
    EXPECT_EQ(windows.windows.at("valheim-session").title, "Valheim session \u00b7 My Pack");
}

}  // namespace
}  // namespace tallowbox::valheim
