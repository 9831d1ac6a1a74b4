/*
 * Runs the shared table through validate_state_json, comparing refusals by their exact message,
 * then looks inside accepted documents of both versions. The second test is needed because the
 * table sees only verdicts, not the decoded values.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/state_validation.h"
#include "state_validation_cases.h"

namespace tallowbox {
namespace {

using testing::changed;
using testing::document_cases;
using testing::Json;
using testing::state_v1;
using testing::state_v2;

TEST(ValidateStateJson, DocumentTable) {
    for (const auto& c : document_cases()) {
        auto verdict = validate_state_json(c.text);
        if (c.message) {
            // Fatal, unlike the checks below, because the next line reads an error that only a
            // refusal has; one wrongly accepted document therefore ends the table.
            ASSERT_FALSE(verdict.ok()) << c.name;
            EXPECT_EQ(verdict.error(), *c.message) << c.name;
        } else {
            EXPECT_TRUE(verdict.ok()) << c.name << ": " << (verdict.ok() ? "" : verdict.error());
        }
    }
}

TEST(ValidateStateJson, AnswersTheDocumentOfItsVersionWithDefaults) {
    auto v1 = validate_state_json(state_v1().dump());
    ASSERT_TRUE(v1.ok());
    ASSERT_TRUE(std::holds_alternative<AppStateV1>(*v1));
    EXPECT_EQ(std::get<AppStateV1>(*v1).installations.at(0).store, "steam");

    auto text = changed(state_v2(), [](Json& d) {
        // One of these defaults to false and the other to true, so a single blanket default would
        // fail below.
        d["settings"].erase("profileDeleteSkipTyping");
        d["settings"].erase("sharePlaytimeForCreatorRewards");
    });
    auto v2 = validate_state_json(text);
    ASSERT_TRUE(v2.ok());
    const auto& state = std::get<AppStateV2>(*v2);
    EXPECT_FALSE(state.settings.profile_delete_skip_typing);
    EXPECT_TRUE(state.settings.share_playtime_for_creator_rewards);
    const auto& profile = state.profiles.at(0);
    EXPECT_EQ(profile.load_order, (std::vector<std::string>{"a.mod", "b.mod"}));
    EXPECT_EQ(profile.launch.arguments, (std::vector<std::string>{"-console"}));
    // std::get throws on another alternative, so these lines check each setting's kind as well as
    // its value.
    EXPECT_EQ(std::get<double>(profile.settings.at("fov").value), 90.0);
    EXPECT_EQ(std::get<std::string>(profile.settings.at("tag").value), "x");
    EXPECT_EQ(std::get<bool>(profile.settings.at("on").value), true);
}

}  // namespace
}  // namespace tallowbox
