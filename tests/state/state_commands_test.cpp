/*
 * Runs `load_state` and `save_state` through a harness and compares the kind and exact text of the
 * answers. The first test is one session in the order the commands need: a save refused for lack
 * of a load, a load that finds nothing, then a save whose text the next load gives back. The
 * second sends arguments without the document.
 */
#include <gtest/gtest.h>

#include "json/json.h"
#include "state_documents.h"
#include "support/command_harness.h"

namespace tallowbox {
namespace {

using Kind = ipc::Answer::Kind;

// The document goes in as a JSON string, not as a nested value, so its blanks and indentation
// survive the trip.
std::string save_args(const std::string& text) {
    json::Writer writer(json::Layout::Compact);
    writer.begin_object();
    writer.key("json");
    writer.string(text);
    writer.end_object();
    return writer.take();
}

TEST(StateCommands, LoadAndSaveAnswerThroughTheDispatcher) {
    testing::CommandHarness harness;
    auto refused = harness.call("save_state", save_args(testing::state_v2().dump()));
    EXPECT_EQ(refused.kind, Kind::kError);
    EXPECT_EQ(refused.text, R"({"code":"STATE_NOT_LOADED","message":"Load existing state before saving."})");

    auto nothing = harness.call("load_state");
    EXPECT_EQ(nothing.kind, Kind::kValue);
    EXPECT_EQ(nothing.text, "null");

    const auto text = " \t" + testing::state_v1().dump(4) + "\n";
    auto saved = harness.call("save_state", save_args(text));
    EXPECT_EQ(saved.kind, Kind::kValue);
    EXPECT_EQ(saved.text, "null");

    auto loaded = harness.call("load_state");
    ASSERT_EQ(loaded.kind, Kind::kValue);
    // The answer is JSON holding the document as a string, so one parse yields its text, not its
    // members.
    auto parsed = json::parse(loaded.text);
    ASSERT_TRUE(parsed.ok());
    ASSERT_TRUE(parsed->is_string());
    EXPECT_EQ(parsed->string(), text);
}

TEST(StateCommands, SaveWithoutItsTextIsRefusedBeforeTheBody) {
    testing::CommandHarness harness;
    auto answer = harness.call("save_state", R"({"storage":1})");
    EXPECT_EQ(answer.kind, Kind::kRefusal);
    EXPECT_EQ(answer.text,
              "invalid args `json` for command `save_state`: command save_state missing required key json");
}

}  // namespace
}  // namespace tallowbox
