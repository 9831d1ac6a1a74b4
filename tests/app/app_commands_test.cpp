/*
 * Runs app commands by name through a harness and compares the whole answer text, so key order and
 * wording of both results and errors are pinned. Tests change the harness's paths between calls to
 * make a folder unresolvable, and the folder-opening tests put a fake opener in the platform's
 * place to see what would have been opened. Arguments that do not decode give a plain-text
 * refusal, while a command's own failure gives a JSON object with a code and a message.
 */
#include <gtest/gtest.h>

#include "core/app_identity.h"
#include "platform/services.h"
#include "support/command_harness.h"
#include "support/fake_opener.h"
#include "support/log_capture.h"

namespace tallowbox {
namespace {

using ipc::Answer;

TEST(AppInfo, AnswersTheVersionAndBothFoldersAsTheyAre) {
    testing::CommandHarness harness;
    // The folders are pasted in without JSON escaping, so this holds only while their paths have
    // no quote, backslash or control character.
    auto expected = R"({"version":")" + std::string(kAppVersion) + R"(","dataDir":")" + harness.data_dir().string() +
                    R"(","logDir":")" + harness.log_dir().string() + R"("})";
    EXPECT_EQ(harness.call("app_info").text, expected);
    // An argument the command does not know changes nothing in the answer.
    EXPECT_EQ(harness.call("app_info", R"({"app":"ignored"})").text, expected);
}

TEST(AppInfo, InvalidUtf8InAFolderBecomesTheReplacementCharacter) {
    testing::CommandHarness harness;
    // 0xE9 opens a three-byte UTF-8 sequence, but the string ends there, so it is invalid.
    harness.paths.data_dir = "/tmp/caf\xE9";
    auto answer = harness.call("app_info");
    // EF BF BD is U+FFFD in UTF-8. It sits in an ordinary literal because a raw one would keep the
    // escapes as text.
    EXPECT_NE(answer.text.find(R"("dataDir":"/tmp/caf)"
                               "\xEF\xBF\xBD"
                               R"(")"),
              std::string::npos)
        << answer.text;
}

TEST(AppInfo, AnUnresolvableFolderAnswersAppPath) {
    testing::CommandHarness harness;
    harness.paths.log_dir.reset();
    EXPECT_EQ(harness.call("app_info").text, R"({"code":"APP_PATH","message":"Log directory unavailable."})");
    // The log folder is still unset here, so the message also shows that the data folder is
    // resolved first.
    harness.paths.data_dir.reset();
    EXPECT_EQ(harness.call("app_info").text, R"({"code":"APP_PATH","message":"Data directory unavailable."})");
}

struct OpenAppFolder : ::testing::Test {
    testing::FakeOpener opener;
    // Declared after the opener it points to and before the harness: members are destroyed in
    // reverse order, so the opener outlives the scope.
    platform::ScopedPlatform scope{{.opener = &opener}};
    testing::CommandHarness harness;
};

TEST_F(OpenAppFolder, OpensTheDataOrLogFolder) {
    EXPECT_EQ(harness.call("open_app_folder", R"({"folder":"data"})").text, "null");
    EXPECT_EQ(harness.call("open_app_folder", R"({"folder":"logs"})").text, "null");
    EXPECT_EQ(opener.opened(), (std::vector<std::string>{"folder:" + harness.data_dir().string(),
                                                         "folder:" + harness.log_dir().string()}));
}

TEST_F(OpenAppFolder, AnyOtherNameIsRefusedBeforeAnyFolderIsResolved) {
    // With no data folder, resolving before checking the name could answer APP_PATH instead.
    harness.paths.data_dir.reset();
    // Names match exactly: case, a trailing space and a path around a valid name all count.
    for (auto folder : {"Logs", "log", "Data", "", "data ", "../data"}) {
        auto answer = harness.call("open_app_folder", std::string(R"({"folder":")") + folder + R"("})");
        EXPECT_EQ(answer.text, R"({"code":"INVALID_FOLDER","message":"Only application data and logs can be opened."})")
            << folder;
    }
    EXPECT_TRUE(opener.opened().empty());
}

TEST_F(OpenAppFolder, FailuresOfResolvingAndOpeningHaveTheirOwnCodes) {
    harness.paths.log_dir.reset();
    EXPECT_EQ(harness.call("open_app_folder", R"({"folder":"logs"})").text,
              R"({"code":"APP_PATH","message":"Application directory unavailable."})");
    // The data folder still resolves, so this failure can come only from the opener.
    opener.failure = "no file manager";
    EXPECT_EQ(harness.call("open_app_folder", R"({"folder":"data"})").text,
              R"({"code":"OPEN_FOLDER","message":"Could not open the application folder."})");
    EXPECT_EQ(
        harness.call("open_app_folder").text,
        "invalid args `folder` for command `open_app_folder`: command open_app_folder missing required key folder");
}

TEST(TestLab, BothCommandsAreSwitchedOffOnceTheirArgumentsDecode) {
    testing::CommandHarness harness;
    const std::string disabled =
        R"({"code":"TEST_LAB_DISABLED","message":"The Test Lab is available only in development builds."})";
    testing::LogCapture capture;
    // The listing command needs no arguments, so even an array or raw bytes reach the disabled
    // answer.
    EXPECT_EQ(harness.call("list_test_lab_scenarios", R"([1,2])").text, disabled);
    EXPECT_EQ(harness.call_with_bytes("list_test_lab_scenarios").text, disabled);
    EXPECT_EQ(harness.call("run_kenshi_test_lab_scenario", R"({"scenarioId":"anything"})").text, disabled);
    // One warning for each of the three disabled calls above.
    EXPECT_EQ(capture.records().size(), 3u);
    EXPECT_EQ(capture.records()[0], "[tallowbox_desktop][WARN] Local operation failed: TEST_LAB_DISABLED");

    auto missing = harness.call("run_kenshi_test_lab_scenario");
    EXPECT_EQ(missing.kind, Answer::Kind::kRefusal);
    EXPECT_EQ(missing.text,
              "invalid args `scenarioId` for command `run_kenshi_test_lab_scenario`: command "
              "run_kenshi_test_lab_scenario missing required key scenarioId");
    EXPECT_EQ(harness.call("run_kenshi_test_lab_scenario", R"({"scenarioId":5})").text,
              "invalid args `scenarioId` for command `run_kenshi_test_lab_scenario`: invalid type: integer `5`, "
              "expected a string");
    // Neither the disabled nor the refused calls left anything in the data folder.
    EXPECT_TRUE(std::filesystem::is_empty(harness.data_dir()));
}

}  // namespace
}  // namespace tallowbox
