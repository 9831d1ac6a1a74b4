/*
 * Sends the Kenshi discovery commands by name through a command harness, with arguments as JSON
 * text, and checks the kind and text of what comes back. Inspecting a folder is driven to a
 * refusal, a value and a passed-on failure. Discovery runs on a fake environment and registry, so
 * installations on the machine running the tests do not show up in its answer.
 */
#include <gtest/gtest.h>

#include "kenshi/discovery/kenshi_records_json.h"
#include "support/kenshi_fixture.h"
#include "platform/services.h"
#include "support/command_harness.h"
#include "support/temp_dir.h"
#include "support/fake_env.h"
#include "support/fake_registry.h"

namespace tallowbox {
namespace {

TEST(KenshiCommands, InspectRefusesABlankPath) {
    testing::CommandHarness harness;
    // Three spaces get the same refusal as no text, so a blank path is asked for again instead of
    // being reported as a missing folder.
    for (auto args : {R"({"path":""})", R"({"path":"   "})"}) {
        auto answer = harness.call("inspect_kenshi_installation", args);
        EXPECT_EQ(answer.kind, ipc::Answer::Kind::kError);
        EXPECT_EQ(answer.text, R"({"code":"INVALID_INSTALLATION","message":"Choose a Kenshi installation folder."})");
    }
}

TEST(KenshiCommands, InspectAnswersTheInspectionAsCompactJson) {
    testing::TempDir dir;
    testing::make_valid_kenshi(dir.path());
    testing::write_file(dir / "steam_api64.dll", "");
    testing::write_file(dir / "steam_appid.txt", "233860");
    testing::CommandHarness harness;
    auto answer = harness.call("inspect_kenshi_installation", R"({"path":")" + dir.path().string() + R"("})");
    // An error answer holds no inspection to parse, so the test stops here and prints its text.
    ASSERT_EQ(answer.kind, ipc::Answer::Kind::kValue) << answer.text;
    auto inspection = json::read_text<KenshiInstallationInspection>(answer.text);
    ASSERT_TRUE(inspection.ok());
    EXPECT_EQ(inspection->installation.source, InstallationSource::kSteam);
    EXPECT_EQ(inspection->installation.discovery_method, "manual-selection");
    EXPECT_EQ(inspection->installation.validation.state, ValidationState::kValid);
}

TEST(KenshiCommands, InspectPassesFailuresOn) {
    testing::TempDir dir;
    testing::CommandHarness harness;
    auto answer = harness.call("inspect_kenshi_installation", R"({"path":")" + (dir / "gone").string() + R"("})");
    EXPECT_EQ(answer.kind, ipc::Answer::Kind::kError);
    EXPECT_EQ(answer.text, R"({"code":"INSTALLATION_NOT_FOUND","message":"Kenshi's folder )" + (dir / "gone").string() +
                               R"( no longer exists. Choose the Kenshi folder again."})");
}

TEST(KenshiCommands, DiscoverAnswersAnArray) {
    testing::FakeEnv env;
    testing::FakeRegistry registry;
    // Declared before the harness and after the fakes: locals go in reverse order, so the fakes
    // outlive whatever uses them.
    platform::ScopedPlatform scoped(
        platform::Services{.env = &env, .clock = nullptr, .random = nullptr, .registry = &registry});
    testing::CommandHarness harness;
    auto answer = harness.call("discover_kenshi_installations");
    EXPECT_EQ(answer.kind, ipc::Answer::Kind::kValue);
    // Finding nothing is a value, an empty array, and not an error.
    EXPECT_EQ(answer.text, "[]");
}

}  // namespace
}  // namespace tallowbox
