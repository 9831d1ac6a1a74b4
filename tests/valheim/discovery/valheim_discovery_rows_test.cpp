/*
 * Calls the two discovery commands by name with JSON text, as the user interface would, and checks
 * the JSON that comes back. This covers the registration of the commands, the reading of their
 * arguments and the writing of their answers, and leaves the details of inspection aside.
 */
#include <gtest/gtest.h>

#include "valheim/discovery/valheim_records_json.h"
#include "support/command_harness.h"
#include "support/temp_dir.h"
#include "support/valheim_install.h"

namespace tallowbox {
namespace {

TEST(ValheimCommandRows, InspectRefusesABlankPathAndAnswersAnInspection) {
    testing::CommandHarness harness;
    auto blank = harness.call("inspect_valheim_installation", R"({"path":"  "})");
    EXPECT_EQ(blank.kind, ipc::Answer::Kind::kError);
    EXPECT_EQ(blank.text, R"({"code":"INVALID_INSTALLATION","message":"Choose a Valheim installation folder."})");

    testing::TempDir dir;
    testing::make_valheim_markers(dir.path());
    // The path goes into the JSON unescaped, which works as long as the temporary folder's name
    // has no quote or backslash.
    auto answer = harness.call("inspect_valheim_installation", R"({"path":")" + dir.path().string() + R"("})");
    ASSERT_EQ(answer.kind, ipc::Answer::Kind::kValue) << answer.text;
    auto inspection = json::read_text<ValheimInstallationInspection>(answer.text);
    ASSERT_TRUE(inspection.ok()) << inspection.error().message;
    EXPECT_EQ(inspection->installation.discovery_method, "manual-selection");
}

TEST(ValheimCommandRows, DiscoveryAnswersAList) {
    testing::CommandHarness harness;
    auto answer = harness.call("discover_valheim_installations", "{}");
    ASSERT_EQ(answer.kind, ipc::Answer::Kind::kValue) << answer.text;
    // An opening bracket is enough here: the test sets up no installation, so it makes no claim
    // about the entries.
    EXPECT_EQ(answer.text.front(), '[');
}

}  // namespace
}  // namespace tallowbox
