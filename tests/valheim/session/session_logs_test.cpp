/*
 * Checks what the live session's log view reports: the text of two log files, their paths and
 * whether each file is there. A fake process list holds the game, a session is recorded in the
 * storage's slot, and log files are written into the profile's folder. The result is then read as
 * JSON through the command harness or as a struct through the collector. Both ways look at the
 * same slot, and a look can empty it, so the order of steps within a test matters.
 */
#include "valheim/session/session_logs.h"

#include <gtest/gtest.h>

#include "core/files/fs_error.h"
#include "support/command_harness.h"
#include "support/fake_process_list.h"
#include "valheim/session/session_fixture.h"

namespace tallowbox::valheim {
namespace {

namespace fs = std::filesystem;
using tallowbox::testing::write_file;
using testing_sessions::kGamePid;

constexpr const char* kWaiting = "Waiting for BepInEx LogOutput.log from this profile launch.";
constexpr const char* kNotCaptured =
    "Doorstop target: Process stdout is not captured for Steam launches. Use the BepInEx console tab for mod load "
    "output.";

class SessionLogsTest : public ::testing::Test {
protected:
    // A session only counts while its process is listed, so the game has to be there before the
    // first look.
    SessionLogsTest() { processes.add(testing_sessions::game_process()); }

    // The lock is a temporary that lives until the full expression ends, so the collector works on
    // the slot's own content under the lock and can empty it.
    ValheimSessionLog collect() {
        return collect_valheim_session_logs(**harness.storage().valheim.session_slot.lock());
    }
    fs::path workspace() { return harness.storage().valheim.profiles_dir / "p1"; }

    testing::FakeProcessList processes;
    // Declared after the list it points to and before the harness, so the fakes are in place when
    // the harness is built and outlive it.
    platform::ScopedPlatform scoped{{.processes = &processes}};
    tallowbox::testing::CommandHarness harness;
};

TEST_F(SessionLogsTest, BothLogsAreReturnedWholeWithTheirPaths) {
    EXPECT_EQ(harness.call("valheim_session_log").text,
              R"({"profileId":null,"profileName":null,"running":false,"sources":[]})");

    testing_sessions::record_session(harness.storage(), "p1", ValheimLaunchMode::kProfile);
    // The text ends in the middle of a line and holds a CRLF; both come back unchanged, so a line
    // still being written is not held back.
    write_file(workspace() / "BepInEx/LogOutput.log", "Loading [A]\r\nhalf a li");
    write_file(workspace() / "session-output.log", "Steam is starting Valheim.\n");
    auto log_path = (workspace() / "BepInEx/LogOutput.log").string();
    auto output_path = (workspace() / "session-output.log").string();
    EXPECT_EQ(harness.call("valheim_session_log").text,
              R"({"profileId":"p1","profileName":"Name p1","running":true,"sources":[)"
              R"({"id":"bepinex","displayName":"BepInEx console","path":")" +
                  log_path +
                  R"(","text":"Loading [A]\r\nhalf a li","available":true},)"
                  R"({"id":"launch","displayName":"Process output","path":")" +
                  output_path + R"(","text":"Steam is starting Valheim.\n","available":true}]})");
}

TEST_F(SessionLogsTest, EmptyMissingOrUnreadableLogsShowTheirPlaceholders) {
    testing_sessions::record_session(harness.storage(), "p1", ValheimLaunchMode::kVanilla);
    auto missing = collect();
    ASSERT_EQ(missing.sources.size(), 2u);
    EXPECT_EQ(missing.sources[0].text, kWaiting);
    EXPECT_FALSE(missing.sources[0].available);
    EXPECT_EQ(missing.sources[1].text, kNotCaptured);
    EXPECT_FALSE(missing.sources[1].available);

    write_file(workspace() / "BepInEx/LogOutput.log", "");
    // A lone \xE9 at the end is not valid UTF-8. The file exists and so counts as available, but
    // its text gives way to the placeholder.
    write_file(workspace() / "session-output.log", "caf\xE9");
    auto empty = collect();
    EXPECT_EQ(empty.sources[0].text, kWaiting);
    EXPECT_TRUE(empty.sources[0].available);
    EXPECT_EQ(empty.sources[1].text, kNotCaptured);
    EXPECT_TRUE(empty.sources[1].available);

    write_file(workspace() / "session-output.log", "launch");
    // The content on disk is valid this time; only the refused read leads to the placeholder.
    ScopedFsFault unreadable(FsStep::kRead, workspace() / "session-output.log", std::errc::permission_denied);
    EXPECT_EQ(collect().sources[1].text, kNotCaptured);
}

TEST_F(SessionLogsTest, AnEndedGameIsForgottenAndAPoisonedSlotReported) {
    testing_sessions::record_session(harness.storage(), "p1", ValheimLaunchMode::kProfile);
    processes.remove(kGamePid);
    // This look notices that the process is gone, returns a default log and clears the slot, which
    // the next check confirms.
    EXPECT_EQ(collect(), ValheimSessionLog{});
    EXPECT_FALSE(**harness.storage().valheim.session_slot.lock());
    EXPECT_NE(harness.call("valheim_session_status").text.find("No Valheim session is open."), std::string::npos);

    harness.storage().valheim.session_slot.lock()->poison();
    EXPECT_EQ(harness.call("valheim_session_log").text,
              R"({"code":"SESSION_LOCK","message":"Launch state is unavailable."})");
}

}  // namespace
}  // namespace tallowbox::valheim
