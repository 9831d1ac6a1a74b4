/*
 * Checks how a session's state is worked out from the process list and the BepInEx log. The first
 * tests feed text straight to the log reader and to the name matching; the fixture's tests then
 * record a session in the storage's slot, write a log into the profile's folder and ask for the
 * status by command or by direct call. Looking at a session whose game has ended clears the slot,
 * so status, the liveness guard and profile deletion all change their answers once the process is
 * gone.
 */
#include "valheim/session/session_status.h"

#include <gtest/gtest.h>

#include "support/command_harness.h"
#include "support/fake_process_list.h"
#include "valheim/profiles/profile_delete.h"
#include "valheim/packs/plugin_names.h"
#include "valheim/session/bepinex_log.h"
#include "valheim/session/session_fixture.h"
#include "valheim/session/valheim_session.h"

namespace tallowbox::valheim {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;
using tallowbox::testing::write_file;
using testing_sessions::kGamePid;
using testing_sessions::kGameStartTime;

// The reader takes the text after an exact "Loading [" up to the bracket or the end of the line,
// trims it and drops one last word if that is a version. "1.2 3.4" therefore gives "1.2", while
// "1.2.3" alone stays, as nothing else would be left. Names differing only in case are listed
// once, in the first spelling. A bare BepInEx is skipped before the version is cut, so "BepInEx
// 5.4" still gives a name.
TEST(BepinexLog, LoadedPluginsAreTheNamesOfEachLinesFirstLoadingBracket) {
    struct Case {
        std::string log;
        Names expected;
    };
    // Long enough to show that a name comes back uncut.
    const std::string long_name(10'000, 'n');
    const Case cases[] = {
        {"[Info   :   BepInEx] Loading [ExampleMod 1.2.0]", {"ExampleMod"}},
        {"Loading [  ExampleMod  ]", {"ExampleMod"}},
        {"Loading [BepInEx]\nLoading [ bepinex ]\nLoading []\nLoading [   ]", {}},
        {"Loading [BepInEx 5.4]", {"BepInEx"}},
        {"Loading [A 1] Loading [B 2]", {"A"}},
        {"Loading [ExampleMod 1", {"ExampleMod"}},
        {"Loading [ExampleMod]\r\nLoading [examplemod 2]\nLoading [Other]\r\n", {"ExampleMod", "Other"}},
        {"loading [Lower]\nLoading[NoSpace]", {}},
        {"Loading [First\nSecond]", {"First"}},
        // Names of several words, as real plugins have them; the last word goes only when it is a
        // version.
        {"[Info   :   BepInEx] Loading [Auto Fuel 1.3.0]\r\n"
         "[Info   :   BepInEx] Loading [Valheim Configuration Manager 1.0]\r\n"
         "[Info   :   BepInEx] Loading [Quick Stack - Store - Sort - Trash - Restock 1.2]\r\n"
         "[Info   :   BepInEx] Loading [Spawn That! 1.1.5]\r\n",
         {"Auto Fuel", "Valheim Configuration Manager", "Quick Stack - Store - Sort - Trash - Restock", "Spawn That!"}},
        {"Loading [Auto Fuel 1.3.0]\nLoading [Auto Feeder 0.4]\nLoading [auto fuel 1.3.1]",
         {"Auto Fuel", "Auto Feeder"}},
        {"Loading [Pre 0.9.2-beta]\nLoading [Build 2.0.0+abc]\nLoading [Letter 1.0a]", {"Pre", "Build", "Letter"}},
        {"Loading [Better 3D]\nLoading [Mod 1.]\nLoading [No Version]\nLoading [Vase v]",
         {"Better 3D", "Mod 1.", "No Version", "Vase v"}},
        // A version written with a leading "v" is a version too.
        {"Loading [Submerged v2022.8.26]\nLoading [Mod V1.0]\nLoading [Odd vv1.0]\nLoading [v1.0]",
         {"Submerged", "Mod", "Odd vv1.0", "v1.0"}},
        {"Loading [\xE3\x80\x80Wide\xC2\xA0Name\xC2\xA0"
         "2.1\xE3\x80\x80]",
         {"Wide\xC2\xA0Name"}},
        {"Loading [Two  Spaces\t 1.0]", {"Two  Spaces"}},
        // A name that is only a version, a line cut mid-name while the game writes, a long name.
        {"Loading [1.2.3]\nLoading [1.2 3.4]", {"1.2.3", "1.2"}},
        {"Loading [Auto Fu", {"Auto Fu"}},
        {"Loading [" + long_name + " 1.0]\nLoading [<b>Bold</b> 1.0]", {long_name, "<b>Bold</b>"}},
    };
    for (const auto& c : cases) EXPECT_EQ(loaded_plugins_from_log(c.log), c.expected) << c.log;
}

TEST(BepinexLog, ChainloaderAndMissingPlugins) {
    // The marker may stand anywhere in the text, here after other characters on the same line.
    EXPECT_TRUE(chainloader_complete("x [Message: BepInEx] Chainloader startup complete"));
    EXPECT_FALSE(chainloader_complete("chainloader startup complete"));
    // The result keeps the order and the duplicates of the expected names: ModC is asked for twice
    // and reported twice. Only "modb" finds its match, whatever the case.
    EXPECT_EQ(find_missing_plugins({"ModA", "modb", "ModC", "ModC"}, {"MODB"}), (Names{"ModA", "ModC", "ModC"}));
}

TEST(BepinexLog, PluginsMatchByNamesReducedToLettersAndDigits) {
    // Folder names as packs hold them, log names as BepInEx writes them.
    const Names loaded = {"Auto Fuel",    "Drop That!", "Valheim Configuration Manager", "Spawn That!",
                          "\xC3\x84rger", "!!!",        "\xE6\x97\xA5\xE6\x9C\xAC"};
    // Whole keys are compared, so "Spawn" is not found in "Spawn That!", while "rger" matches the
    // name whose first letter is outside ASCII and drops out of the key. Names without any ASCII
    // letter or digit have an empty key and are compared as written; otherwise "?" would match
    // "!!!".
    EXPECT_EQ(find_missing_plugins({"AutoFuel", "Drop_That", "valheim-configuration-manager", "SpawnThat", "Spawn",
                                    "rger", "!!!", "\xE6\x97\xA5\xE6\x9C\xAC", "?", "\xE4\xB8\xAD"},
                                   loaded),
              (Names{"Spawn", "?", "\xE4\xB8\xAD"}));
}

TEST(PluginNames, VersionWordsAndKeys) {
    // A suffix is accepted only after a number with a dot: "1.0a" is a version, but "3D" and
    // "1-beta" are not. That keeps a name such as "Better 3D" whole.
    for (std::string_view version : {"1", "1.3.0", "10.20.30.40", "0.9.2-beta", "2.0.0+build.5", "1.0a"}) {
        EXPECT_TRUE(looks_like_version(version)) << version;
    }
    // "v1.2" is refused here although the log reader drops such a word, so the reader has to deal
    // with the leading "v" itself. The last entry begins with a digit outside ASCII, which does
    // not count as a digit.
    for (std::string_view word : {"", "v1.2", "3D", "1.", "1..2", ".1", "1-beta", "Fuel", "\xD9\xA1.2"}) {
        EXPECT_FALSE(looks_like_version(word)) << word;
    }
    // The key does not cut versions: the 1.2 stays behind as "12". A version has to be removed
    // before the key is made, or the log name would not match the folder name.
    EXPECT_EQ(plugin_name_key("Quick Stack - Store - Sort 1.2"), "quickstackstoresort12");
    EXPECT_EQ(plugin_name_key("\xC3\x84rger \xE2\x84\xAA"), "rgerk");  // the Kelvin sign lower-cases to k
    EXPECT_EQ(plugin_name_key("\xE6\x97\xA5 !"), "");
}

TEST(BepinexLog, UnreadableOrForeignTextReadsAsEmpty) {
    tallowbox::testing::TempDir dir;
    // One byte that is not UTF-8 empties the whole text, including the valid second line, so a
    // reader of this log would not see the chainloader as complete either.
    write_file(dir / "latin1.log", "Loading [Caf\xE9]\nChainloader startup complete");
    EXPECT_EQ(read_session_log_text(dir / "latin1.log"), "");
    // A missing file gives the same result as an unreadable one; the caller cannot tell them apart
    // from the text.
    EXPECT_EQ(read_session_log_text(dir / "missing.log"), "");
    write_file(dir / "ok.log", "Loading [A]");
    EXPECT_EQ(read_session_log_text(dir / "ok.log"), "Loading [A]");
}

class SessionStatusTest : public ::testing::Test {
protected:
    // Tests that change the running processes do so after this, either by removing the game or by
    // replacing the list.
    SessionStatusTest() { processes.add(testing_sessions::game_process()); }

    void record(const std::string& profile_id, ValheimLaunchMode mode, Names expected = {}) {
        testing_sessions::record_session(harness.storage(), profile_id, mode, std::move(expected));
    }
    void write_log(const std::string& profile_id, const std::string& text) {
        write_file(harness.storage().valheim.profiles_dir / profile_id / "BepInEx/LogOutput.log", text);
    }
    // Looks at the slot without checking the process, so it shows what the last command left there
    // rather than changing it.
    bool slot_filled() { return static_cast<bool>(**harness.storage().valheim.session_slot.lock()); }

    testing::FakeProcessList processes;
    platform::ScopedPlatform scoped{{.processes = &processes}};
    tallowbox::testing::CommandHarness harness;
};

// The complete answer for an empty slot. Tests compare the whole text, so a field left over from a
// forgotten session would show.
constexpr const char* kNoSession =
    R"({"running":false,"profileId":null,"mode":null,"processId":null,"profileName":null,"logPath":null,)"
    R"("outputLogPath":null,"chainloaderComplete":false,"loadedPlugins":[],"expectedPlugins":[],)"
    R"("missingPlugins":[],"gameBepinexPresent":false,"explanation":"No Valheim session is open."})";

TEST_F(SessionStatusTest, AProfileSessionReportsItsLogProgress) {
    EXPECT_EQ(harness.call("valheim_session_status").text, kNoSession);

    record("p1", ValheimLaunchMode::kProfile, {"ModA", "ModB"});
    auto workspace = harness.storage().valheim.profiles_dir / "p1";
    // No log exists yet, so each expected plugin counts as missing and the explanation says what
    // is being waited for.
    auto waiting = harness.call("valheim_session_status");
    EXPECT_EQ(
        waiting.text,
        R"({"running":true,"profileId":"p1","mode":"profile","processId":4242,"profileName":"Name p1","logPath":")" +
            (workspace / "BepInEx/LogOutput.log").string() + R"(","outputLogPath":")" +
            (workspace / "session-output.log").string() +
            R"(","chainloaderComplete":false,"loadedPlugins":[],"expectedPlugins":["ModA","ModB"],)"
            R"("missingPlugins":["ModA","ModB"],"gameBepinexPresent":true,)"
            R"("explanation":"Waiting for BepInEx LogOutput.log from this profile launch."})");

    // "moda 1.0" meets the expected ModA despite case and version. Extra is listed as loaded
    // though nobody expected it, and ModB remains missing.
    write_log("p1", "Loading [moda 1.0]\r\nLoading [Extra]\r\n[Message:   BepInEx] Chainloader startup complete\r\n");
    auto status = describe_valheim_session(**harness.storage().valheim.session_slot.lock());
    EXPECT_TRUE(status.chainloader_complete);
    EXPECT_EQ(status.loaded_plugins, (Names{"moda", "Extra"}));
    EXPECT_EQ(status.missing_plugins, (Names{"ModB"}));
    EXPECT_EQ(status.explanation, std::nullopt);
}

TEST_F(SessionStatusTest, PackPluginsWrittenDifferentlyInTheLogCountAsLoaded) {
    // Both spellings reduce to the same key, for example "Drop_That" and "Drop That!" to
    // "dropthat". Only NotThere has no counterpart in the log.
    record("p1", ValheimLaunchMode::kProfile, {"AutoFuel", "Drop_That", "EquipmentAndQuickSlots", "NotThere"});
    write_log("p1",
              "[Info   :   BepInEx] Loading [Auto Fuel 1.3.0]\r\n"
              "[Info   :   BepInEx] Loading [Drop That! 2.1.0]\r\n"
              "[Info   :   BepInEx] Loading [Equipment and Quick Slots 2.1.3]\r\n"
              "[Message:   BepInEx] Chainloader startup complete\r\n");
    auto status = describe_valheim_session(**harness.storage().valheim.session_slot.lock());
    EXPECT_EQ(status.loaded_plugins, (Names{"Auto Fuel", "Drop That!", "Equipment and Quick Slots"}));
    EXPECT_EQ(status.missing_plugins, Names{"NotThere"});
}

TEST_F(SessionStatusTest, AVanillaSessionKeepsItsExplanationWhateverTheLogSays) {
    record("p1", ValheimLaunchMode::kVanilla);
    // A log may be present in the profile's folder during a vanilla session. Its plugins are still
    // listed, but the explanation stays instead of vanishing as it does for a profile session.
    write_log("p1", "Loading [ModA]\nChainloader startup complete");
    auto status = describe_valheim_session(**harness.storage().valheim.session_slot.lock());
    EXPECT_EQ(status.loaded_plugins, Names{"ModA"});
    EXPECT_EQ(status.explanation, "Vanilla Valheim is running. Doorstop is disabled for this launch.");
}

TEST_F(SessionStatusTest, AnEndedGameIsForgottenAtTheNextLook) {
    struct Case {
        const char* label;
        std::vector<platform::ProcessEntry> now;  // what runs when the status is asked
        bool running;
    };
    // A session's game is known by id, name and start time together. Case in the name is ignored,
    // but a start time one higher, another name or another id each end the session.
    const Case cases[] = {
        {"the game itself", {{kGamePid, "VALHEIM.EXE", kGameStartTime}}, true},
        {"the id now belongs to another program", {{kGamePid, "notepad.exe", kGameStartTime}}, false},
        {"the id reused by another valheim.exe", {{kGamePid, "valheim.exe", kGameStartTime + 1}}, false},
        {"gone, another valheim.exe runs", {{kGamePid + 1, "valheim.exe", kGameStartTime}}, false},
    };
    for (const auto& c : cases) {
        // Recorded anew in each round, because a case that ends the session also empties the slot.
        record("p1", ValheimLaunchMode::kProfile);
        // Replaces the list, dropping the game the constructor added, so that just the case's own
        // entry is running.
        processes.set({.processes = c.now});
        auto status = harness.call("valheim_session_status").text;
        // Two truths are compared: the answer has to be the empty one exactly when the case says
        // the game is not running.
        EXPECT_EQ(status == kNoSession, !c.running) << c.label << ": " << status;
        EXPECT_EQ(slot_filled(), c.running) << c.label;
    }
    EXPECT_EQ(harness.call("valheim_session_status").text, kNoSession);
}

TEST_F(SessionStatusTest, TheGuardAndProfileDeletionBlockOnlyTheRunningProfile) {
    record("p1", ValheimLaunchMode::kProfile);
    // The folders are made here so that a deletion has something to remove and can answer true.
    fs::create_directories(harness.storage().valheim.profiles_dir / "p1");
    fs::create_directories(harness.storage().valheim.profiles_dir / "p2");
    EXPECT_TRUE(*valheim_session_live(harness.storage().valheim.session_slot, "p1"));
    EXPECT_FALSE(*valheim_session_live(harness.storage().valheim.session_slot, "p2"));
    // Profile ids are compared with their case, so "P1" is a different profile from the running
    // "p1".
    EXPECT_FALSE(*valheim_session_live(harness.storage().valheim.session_slot, "P1"));

    EXPECT_EQ(
        harness.call("delete_game_profile", R"({"gameId":"valheim","profileId":"p1"})").text,
        R"({"code":"PROFILE_RUNNING","message":"Exit the live Valheim session for this profile before deleting it."})");
    EXPECT_TRUE(fs::exists(harness.storage().valheim.profiles_dir / "p1"));
    EXPECT_EQ(harness.call("delete_game_profile", R"({"gameId":"valheim","profileId":"p2"})").text,
              R"({"removedFolder":true})");

    // Once the game is gone, the guard itself clears the slot, and the same deletion that was
    // refused above goes through.
    processes.remove(kGamePid);
    EXPECT_FALSE(*valheim_session_live(harness.storage().valheim.session_slot, "p1"));
    EXPECT_FALSE(slot_filled());
    EXPECT_EQ(harness.call("delete_game_profile", R"({"gameId":"valheim","profileId":"p1"})").text,
              R"({"removedFolder":true})");
}

TEST_F(SessionStatusTest, APoisonedSlotIsReported) {
    harness.storage().valheim.session_slot.lock()->poison();
    const std::string expected = R"({"code":"SESSION_LOCK","message":"Launch state is unavailable."})";
    EXPECT_EQ(harness.call("valheim_session_status").text, expected);
    auto live = valheim_session_live(harness.storage().valheim.session_slot, "p1");
    // Stops the test here if there is a value, because the error may be read only when there is
    // none.
    ASSERT_FALSE(live);
    EXPECT_EQ(live.error().code, "SESSION_LOCK");
}

TEST(ValheimSessionStatus, LaunchModeWireStrings) {
    // The same word stands in the status answer and in the launch arguments, so changing it breaks
    // both.
    EXPECT_EQ(json::write_compact(ValheimLaunchMode::kProfile), "\"profile\"");
}

}  // namespace
}  // namespace tallowbox::valheim
