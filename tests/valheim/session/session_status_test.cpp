#include "valheim/session_status.h"

#include <gtest/gtest.h>

#include "support/command_harness.h"
#include "valheim/profile_delete.h"
#include "valheim/session/bepinex_log.h"
#include "valheim/session/session_fixture.h"
#include "valheim/session/valheim_session.h"

namespace tallowbox::valheim {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;
using testing_sessions::kGamePid;
using tallowbox::testing::write_file;

TEST(BepinexLog, LoadedPluginsAreTheFirstWordOfEachLinesFirstLoadingBracket) {
    struct Case {
        std::string log;
        Names expected;
    };
    const Case cases[] = {
        {"[Info   :   BepInEx] Loading [ExampleMod 1.2.0]", {"ExampleMod"}},
        {"Loading [  ExampleMod  ]", {"ExampleMod"}},
        {"Loading [BepInEx]\nLoading [ bepinex ]\nLoading []\nLoading [   ]", {}},
        {"Loading [BepInEx 5.4]", {"BepInEx"}},
        {"Loading [A 1] Loading [B 2]", {"A"}},
        {"Loading [ExampleMod 1", {"ExampleMod"}},
        {"Loading [ExampleMod]\r\nLoading [examplemod 2]\nLoading [Other]\r\n", {"ExampleMod", "Other"}},
        {"loading [Lower]\nLoading[NoSpace]", {}},
        {"Loading [\xE3\x80\x80Wide\xC2\xA0Name]", {"Wide"}},
        {"Loading [First\nSecond]", {"First"}},
    };
    for (const auto& c : cases) EXPECT_EQ(loaded_plugins_from_log(c.log), c.expected) << c.log;
}

TEST(BepinexLog, ChainloaderAndMissingPlugins) {
    EXPECT_TRUE(chainloader_complete("x [Message: BepInEx] Chainloader startup complete"));
    EXPECT_FALSE(chainloader_complete("chainloader startup complete"));
    EXPECT_EQ(find_missing_plugins({"ModA", "modb", "ModC", "ModC"}, {"MODB"}), (Names{"ModA", "ModC", "ModC"}));
}

TEST(BepinexLog, UnreadableOrForeignTextReadsAsEmpty) {
    tallowbox::testing::TempDir dir;
    write_file(dir / "latin1.log", "Loading [Caf\xE9]\nChainloader startup complete");
    EXPECT_EQ(read_session_log_text(dir / "latin1.log"), "");
    EXPECT_EQ(read_session_log_text(dir / "missing.log"), "");
    write_file(dir / "ok.log", "Loading [A]");
    EXPECT_EQ(read_session_log_text(dir / "ok.log"), "Loading [A]");
}

class SessionStatusTest : public ::testing::Test {
protected:
    SessionStatusTest() { processes.add({kGamePid, "valheim.exe"}); }

    void record(const std::string& profile_id, ValheimLaunchMode mode, Names expected = {}) {
        testing_sessions::record_session(harness.storage(), profile_id, mode, std::move(expected));
    }
    void write_log(const std::string& profile_id, const std::string& text) {
        write_file(harness.storage().valheim_profiles_dir / profile_id / "BepInEx/LogOutput.log", text);
    }
    bool slot_filled() { return static_cast<bool>(**harness.storage().valheim_session_slot.lock()); }

    platform::FakeProcessList processes;
    platform::ScopedPlatform scoped{{.processes = &processes}};
    tallowbox::testing::CommandHarness harness;
};

constexpr const char* kNoSession =
    R"({"running":false,"profileId":null,"mode":null,"processId":null,"profileName":null,"logPath":null,)"
    R"("outputLogPath":null,"chainloaderComplete":false,"loadedPlugins":[],"expectedPlugins":[],)"
    R"("missingPlugins":[],"gameBepinexPresent":false,"explanation":"No Valheim session is open."})";

TEST_F(SessionStatusTest, AProfileSessionReportsItsLogProgress) {
    EXPECT_EQ(harness.call("valheim_session_status").text, kNoSession);

    record("p1", ValheimLaunchMode::kProfile, {"ModA", "ModB"});
    auto workspace = harness.storage().valheim_profiles_dir / "p1";
    auto waiting = harness.call("valheim_session_status");
    EXPECT_EQ(waiting.text,
              R"({"running":true,"profileId":"p1","mode":"profile","processId":4242,"profileName":"Name p1","logPath":")" +
                  (workspace / "BepInEx/LogOutput.log").string() + R"(","outputLogPath":")" +
                  (workspace / "session-output.log").string() +
                  R"(","chainloaderComplete":false,"loadedPlugins":[],"expectedPlugins":["ModA","ModB"],)"
                  R"("missingPlugins":["ModA","ModB"],"gameBepinexPresent":true,)"
                  R"("explanation":"Waiting for BepInEx LogOutput.log from this profile launch."})");

    write_log("p1", "Loading [moda 1.0]\r\nLoading [Extra]\r\n[Message:   BepInEx] Chainloader startup complete\r\n");
    auto status = describe_valheim_session(**harness.storage().valheim_session_slot.lock());
    EXPECT_TRUE(status.chainloader_complete);
    EXPECT_EQ(status.loaded_plugins, (Names{"moda", "Extra"}));
    EXPECT_EQ(status.missing_plugins, (Names{"ModB"}));
    EXPECT_EQ(status.explanation, std::nullopt);
}

TEST_F(SessionStatusTest, AVanillaSessionKeepsItsExplanationWhateverTheLogSays) {
    record("p1", ValheimLaunchMode::kVanilla);
    write_log("p1", "Loading [ModA]\nChainloader startup complete");
    auto status = describe_valheim_session(**harness.storage().valheim_session_slot.lock());
    EXPECT_EQ(status.loaded_plugins, Names{"ModA"});
    EXPECT_EQ(status.explanation, "Vanilla Valheim is running. Doorstop is disabled for this launch.");
}

TEST_F(SessionStatusTest, AnEndedGameIsForgottenAtTheNextLook) {
    record("p1", ValheimLaunchMode::kProfile);
    processes.remove(kGamePid);
    processes.add({kGamePid, "notepad.exe"});  // the id now belongs to another program
    EXPECT_EQ(harness.call("valheim_session_status").text, kNoSession);
    EXPECT_FALSE(slot_filled());
    EXPECT_EQ(harness.call("valheim_session_status").text, kNoSession);
}

TEST_F(SessionStatusTest, TheGuardAndProfileDeletionBlockOnlyTheRunningProfile) {
    record("p1", ValheimLaunchMode::kProfile);
    fs::create_directories(harness.storage().valheim_profiles_dir / "p1");
    fs::create_directories(harness.storage().valheim_profiles_dir / "p2");
    EXPECT_TRUE(*valheim_session_live(harness.storage(), "p1"));
    EXPECT_FALSE(*valheim_session_live(harness.storage(), "p2"));
    EXPECT_FALSE(*valheim_session_live(harness.storage(), "P1"));

    EXPECT_EQ(harness.call("delete_game_profile", R"({"gameId":"valheim","profileId":"p1"})").text,
              R"({"code":"PROFILE_RUNNING","message":"Exit the live Valheim session for this profile before deleting it."})");
    EXPECT_TRUE(fs::exists(harness.storage().valheim_profiles_dir / "p1"));
    EXPECT_EQ(harness.call("delete_game_profile", R"({"gameId":"valheim","profileId":"p2"})").text,
              R"({"removedFolder":true})");

    processes.remove(kGamePid);
    EXPECT_FALSE(*valheim_session_live(harness.storage(), "p1"));
    EXPECT_FALSE(slot_filled());
    EXPECT_EQ(harness.call("delete_game_profile", R"({"gameId":"valheim","profileId":"p1"})").text,
              R"({"removedFolder":true})");
}

TEST_F(SessionStatusTest, APoisonedSlotIsReported) {
    harness.storage().valheim_session_slot.lock()->poison();
    const std::string expected = R"({"code":"SESSION_LOCK","message":"Launch state is unavailable."})";
    EXPECT_EQ(harness.call("valheim_session_status").text, expected);
    auto live = valheim_session_live(harness.storage(), "p1");
    ASSERT_FALSE(live);
    EXPECT_EQ(live.error().code, "SESSION_LOCK");
}

}  // namespace
}  // namespace tallowbox::valheim
