/*
 * Exercises the reading of Steam launch options in three layers: has_winhttp_override judges one
 * option string, launch_options_in_local_config finds a game's string in configuration text, and
 * read_valheim_launch_options_command picks the file on disk and reports on it. The first two work
 * on literals. The last runs against a Steam folder made by LinuxSteamMachine, where the tests
 * change file times and sizes to steer the result.
 */
#include "valheim/session/winhttp_override.h"

#include <map>

#include <gtest/gtest.h>

#include "json/json.h"
#include "valheim/discovery/valheim_discovery_commands.h"
#include "valheim/valheim_steam_app.h"
#include "support/json_quote.h"
#include "support/linux_steam.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;

TEST(WinhttpOverride, IsFoundAmongOtherVariablesAndWrappersAheadOfTheCommand) {
    struct Case {
        const char* options;
        bool set;
    };
    // The override counts when native (n) comes first for winhttp and the assignment stands ahead
    // of %command%. Later settings win, both inside a value, where winhttp=n,b;winhttp=b ends as
    // b, and between assignments, where d3d9=n replaces the whole earlier value. Quoting the
    // entire line makes the assignment and %command% one word, so neither is recognised.
    const Case cases[] = {
        {R"(WINEDLLOVERRIDES="winhttp=n,b" %command%)", true},
        {R"(PROTON_LOG=1 WINEDLLOVERRIDES="winhttp=n,b" DXVK_HUD=fps gamemoderun %command% -console)", true},
        {R"(env WINEDLLOVERRIDES='d3d11=b;winhttp,version=n,b' %command%)", true},
        {R"(WINEDLLOVERRIDES=winhttp=n %command%)", true},
        {R"(WINEDLLOVERRIDES="WinHttp.dll=n,b" %command%)", true},
        {R"(WINEDLLOVERRIDES="winhttp=b,n" %command%)", false},
        {R"(WINEDLLOVERRIDES="winhttp=" %command%)", false},
        {R"(WINEDLLOVERRIDES="winhttp=n,b;winhttp=b" %command%)", false},
        {R"(WINEDLLOVERRIDES="winhttp=n,b" WINEDLLOVERRIDES="d3d9=n" %command%)", false},
        {R"(WINEDLLOVERRIDES="winhttp=n,b")", false},
        {R"(%command% WINEDLLOVERRIDES="winhttp=n,b")", false},
        {R"(MY_WINEDLLOVERRIDES="winhttp=n,b" %command%)", false},
        {R"("WINEDLLOVERRIDES=winhttp=n,b %command%")", false},
        {"-console", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(has_winhttp_override(c.options), c.set) << c.options;
}

// Wraps entries in the nesting that leads to the Apps block. The body goes in as it stands, so it
// must balance its own braces and escape its inner quotes.
std::string local_config(std::string_view apps_body) {
    return "\"UserLocalConfigStore\"\n{\n\"Software\"\n{\n\"Valve\"\n{\n\"Steam\"\n{\n\"Apps\"\n{\n" +
           std::string(apps_body) + "}\n}\n}\n}\n}\n";
}

TEST(LocalConfig, TheAppsBlockOfTheGameHoldsItsOptions) {
    struct Case {
        const char* name;
        std::string text;
        LaunchOptionsState state;
        std::optional<std::string> options;
    };
    const std::string escaped = R"("892970" { "LaunchOptions" "WINEDLLOVERRIDES=\"winhttp=n,b\" %command%" })";
    // kMissing covers both options without the override and no options at all; launch_options
    // tells them apart, "-console" against nullopt. The cut at 60 characters falls just after the
    // A of "Apps", with that quote and four braces still open.
    const Case cases[] = {
        {"set", local_config(escaped + "\n"), LaunchOptionsState::kSet, R"(WINEDLLOVERRIDES="winhttp=n,b" %command%)"},
        {"other options", local_config(R"("892970" { "LaunchOptions" "-console" })"), LaunchOptionsState::kMissing,
         "-console"},
        {"only another game's",
         local_config(R"("233860" { "LaunchOptions" "WINEDLLOVERRIDES=\"winhttp=n,b\" %command%" })"),
         LaunchOptionsState::kMissing, std::nullopt},
        {"the same key elsewhere", R"("UserLocalConfigStore" { "892970" { "LaunchOptions" "x" } })",
         LaunchOptionsState::kMissing, std::nullopt},
        {"cut off", local_config(escaped).substr(0, 60), LaunchOptionsState::kUnreadable, std::nullopt},
        {"not KeyValues",
         "\x7f"
         "ELF\x02\x01\x01 {{{ \"",
         LaunchOptionsState::kUnreadable, std::nullopt},
        {"a stray brace", "}\n" + local_config(""), LaunchOptionsState::kUnreadable, std::nullopt},
    };
    for (const auto& c : cases) {
        auto found = launch_options_in_local_config(c.text, kValheimSteamAppId, kWinhttpOverride);
        EXPECT_EQ(found.state, c.state) << c.name;
        EXPECT_EQ(found.launch_options, c.options) << c.name;
        // The line to paste is reported in every state, even when the text could not be parsed.
        EXPECT_EQ(found.required_line, R"(WINEDLLOVERRIDES="winhttp=n,b" %command%)");
    }
}

// Every file under a folder with its bytes, to show a read changed nothing.
std::map<fs::path, std::string> tree_bytes(const fs::path& folder) {
    std::map<fs::path, std::string> files;
    for (auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) files[entry.path()] = testing::read_file_text(entry.path());
    }
    return files;
}

TEST(ReadValheimLaunchOptions, TheAccountWrittenLastCountsAndNothingIsWritten) {
    testing::LinuxSteamMachine m;
    EXPECT_EQ(read_valheim_launch_options_command().value(),
              (GameLaunchOptions{LaunchOptionsState::kNotFound, std::nullopt, std::nullopt,
                                 std::string(kWinhttpOverrideLine)}));

    auto older = testing::write_local_config(m.steam.root, "1001", R"(WINEDLLOVERRIDES="winhttp=n,b" %command%)");
    auto newer = testing::write_local_config(m.steam.root, "2002", "-console");
    // Both files were written moments apart, so a day's gap makes the order of their times
    // certain.
    fs::last_write_time(older, fs::file_time_type::clock::now() - std::chrono::hours(24));
    // Written last and holding the override, this file would turn the result into kSet if it
    // counted; kMissing below shows it is passed over.
    testing::write_local_config(m.steam.root, "anonymous", R"(WINEDLLOVERRIDES="winhttp=n,b" %command%)");
    // Taken once the files are in place. Changing a file's time leaves its bytes alone, so the
    // comparison at the end covers both reads.
    auto before = tree_bytes(m.steam.home);

    auto read = read_valheim_launch_options_command().value();
    EXPECT_EQ(json::write_compact(read), R"({"state":"missing","launchOptions":"-console","configPath":)" +
                                             testing::json_quoted(newer) +
                                             R"(,"requiredLine":"WINEDLLOVERRIDES=\"winhttp=n,b\" %command%"})");
    // Moving account 1001 an hour ahead makes it the latest, which flips the answer from missing
    // to set with no change of content.
    fs::last_write_time(older, fs::file_time_type::clock::now() + std::chrono::hours(1));
    EXPECT_EQ(read_valheim_launch_options_command().value().state, LaunchOptionsState::kSet);
    EXPECT_EQ(tree_bytes(m.steam.home), before);
}

TEST(ReadValheimLaunchOptions, AHugeFileIsNotRead) {
    testing::LinuxSteamMachine m;
    auto file = testing::write_local_config(m.steam.root, "1001", R"(WINEDLLOVERRIDES="winhttp=n,b" %command%)");
    // Growing the file pads it with zero bytes to one past the limit and leaves the options at the
    // front, where a reader that took only the first part would still find them.
    fs::resize_file(file, kLocalConfigLimit + 1);
    auto read = read_valheim_launch_options_command().value();
    EXPECT_EQ(read.state, LaunchOptionsState::kUnreadable);
    EXPECT_EQ(read.config_path, file.string());
    EXPECT_EQ(fs::file_size(file), kLocalConfigLimit + 1);
}

}  // namespace
}  // namespace tallowbox
