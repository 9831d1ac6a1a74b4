/*
 * Checks how Steam's launch options for a game are found and judged. A requirement pairs the line
 * a game needs with a function that decides whether given options meet it; the readers take the
 * options out of Steam's local config, call that function, and answer with the state, the options
 * found and the required line.
 */
#include "discovery/launch_options.h"

#include <gtest/gtest.h>

#include "support/linux_steam.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;

// A game that needs GAME_FLAG=1 ahead of its command; the readers know nothing more of it.
bool carries_flag(std::string_view options) { return options.starts_with("GAME_FLAG=1 "); }
// The trailing space in the check matters: "GAME_FLAG=1 %command%" passes, "GAME_FLAG=12
// %command%" does not.
constexpr LaunchOptionsRequirement kFlag{"GAME_FLAG=1 %command%", &carries_flag};

TEST(LocalConfigRequirement, TheGamesOwnCheckDecidesAndItsLineIsAnswered) {
    struct Case {
        const char* options;
        LaunchOptionsState state;
    };
    // Both lines hold the same two words, so a mere search for the flag would accept the second,
    // where it follows the command.
    const Case cases[] = {
        {"GAME_FLAG=1 %command%", LaunchOptionsState::kSet},
        {"%command% GAME_FLAG=1", LaunchOptionsState::kMissing},
    };
    for (const auto& c : cases) {
        std::string text =
            "\"UserLocalConfigStore\" { \"Software\" { \"Valve\" { \"Steam\" { \"apps\" { \"4000\" { "
            "\"LaunchOptions\" \"" +
            std::string(c.options) + "\" } } } } } }";
        auto found = launch_options_in_local_config(text, "4000", kFlag);
        EXPECT_EQ(found.state, c.state) << c.options;
        EXPECT_EQ(found.launch_options, c.options);
        EXPECT_EQ(found.required_line, "GAME_FLAG=1 %command%");
    }
}

TEST(ReadGameLaunchOptions, AnswersTheRequiredLineWithOrWithoutSteamsSettings) {
    testing::LinuxSteamMachine m;
    // This read has to come before the config is written below, as it covers the case where no
    // settings are found.
    auto none = read_game_launch_options("892970", kFlag);
    EXPECT_EQ(none.state, LaunchOptionsState::kNotFound);
    EXPECT_EQ(none.required_line, "GAME_FLAG=1 %command%");

    auto file = testing::write_local_config(m.steam.root, "1001", "GAME_FLAG=1 %command% -console");
    auto read = read_game_launch_options("892970", kFlag);
    EXPECT_EQ(read, (GameLaunchOptions{LaunchOptionsState::kSet, "GAME_FLAG=1 %command% -console", file.string(),
                                       "GAME_FLAG=1 %command%"}));
}

}  // namespace
}  // namespace tallowbox
