#pragma once
// Commands that write a few files where the game or the next command reads them, each renamed into
// place, or take a name away by a rename: a Valheim Play of a BepInEx profile (the Doorstop files in
// the game folder), the game's load order taken into a Kenshi profile (one that had its own, and a
// new one) and a Valheim profile's deletion. Each runs in a world of its own under `root`, for the
// tests of what their answers leave on the disk.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/app_command_table.h"
#include "core/files/new_names.h"
#include "kenshi/profiles/profile_mods_cfg.h"
#include "support/command_harness.h"
#include "support/fake_windows.h"
#include "support/json_quote.h"
#include "support/kenshi_fixture.h"
#include "support/temp_dir.h"
#include "valheim/profiles/profile_delete.h"
#include "valheim/session/doorstop_bootstrap.h"
#include "valheim/session/session_fixture.h"

namespace tallowbox::testing {

struct PublishingCommand {
    const char* what;
    void (*arrange)(const std::filesystem::path& root);
    // "ok", or the failure's code and message: "CODE: message".
    std::string (*run)(const std::filesystem::path& root);
    // What the ok answer says stands, looked at under `root`.
    void (*expect)(const std::filesystem::path& root);
    std::vector<std::filesystem::path> published;  // below `root`: the files renamed into place
    std::filesystem::path taken;                   // below `root`: a name a rename takes away, if any
    std::filesystem::path folder;                  // below `root`: the folder those renames change
    const char* code;                              // what the command answers when it fails
};

template <typename T>
std::string answer_text(const Result<T>& result) {
    return result ? std::string("ok") : std::string(result.error().code) + ": " + result.error().message;
}

// Names this program gives its temporary files, which no answer may leave behind.
inline std::vector<std::string> temporaries_in(const std::filesystem::path& folder) {
    std::vector<std::string> found;
    for (const auto& name : names_in(folder)) {
        if (name.starts_with(kTemporaryNamePrefix)) found.push_back(name);
    }
    return found;
}

// A Valheim game folder with the player's earlier Doorstop configuration and a Doorstop version
// marker a power cut left empty.
inline void arrange_valheim_game(const std::filesystem::path& root) {
    write_file(root / "Valheim/valheim.exe", "MZ");
    write_file(root / "Valheim/doorstop_config.ini", "[General]\r\nenabled = true\r\n");
    write_file(root / "Valheim/.doorstop_version", "");
}

inline std::string play_valheim_profile(const std::filesystem::path& root) {
    // Steam, the game process and the Doorstop library are stand-ins; the game folder is under `root`.
    valheim::testing_sessions::SessionWorld world;
    FakeWindows windows;
    CommandHarness harness{app_command_table(), &windows};
    world.add_profile_runtime(harness.storage().valheim.profiles_dir, "p1");
    const auto answer = harness.call("launch_valheim", R"({"installationPath":)" + json_quoted(root / "Valheim") +
                                                           R"(,"profileId":"p1","profileName":"P1","mode":"profile"})");
    if (answer.kind == ipc::Answer::Kind::kValue) return "ok";
    const auto error = nlohmann::json::parse(answer.text, nullptr, false);
    if (!error.is_object()) return answer.text;
    return error.value("code", "") + ": " + error.value("message", "");
}

inline void expect_doorstop_in_game(const std::filesystem::path& root) {
    const auto game = root / "Valheim";
    EXPECT_EQ(read_file_text(game / "doorstop_config.ini"), valheim::kDoorstopConfig);
    EXPECT_EQ(read_file_text(game / ".doorstop_version"), "4.4.0");
    const auto library = valheim::testing_sessions::stand_in_library();
    EXPECT_EQ(read_file_text(game / "winhttp.dll"), std::string(library.begin(), library.end()));
    EXPECT_EQ(temporaries_in(game), std::vector<std::string>{});
}

inline void arrange_kenshi_game(const std::filesystem::path& root) {
    make_valid_kenshi(root / "Kenshi");
    write_file(root / "Kenshi/data/mods.cfg", "Dark.mod\nLight.mod\n");
}

inline std::string take_game_order_into_profile(const std::filesystem::path& root) {
    return answer_text(kenshi::sync_profile_mods_cfg(root / "profiles", "p1", root / "Kenshi"));
}

inline void expect_game_order_in_profile(const std::filesystem::path& root) {
    EXPECT_EQ(read_file_text(root / "profiles/p1/mods.cfg"), "Dark.mod\nLight.mod\n");
    EXPECT_EQ(temporaries_in(root / "profiles/p1"), std::vector<std::string>{});
}

inline const PublishingCommand kPublishingCommands[] = {
    {"a Valheim Play of a BepInEx profile",
     arrange_valheim_game,
     play_valheim_profile,
     expect_doorstop_in_game,
     {"Valheim/winhttp.dll", "Valheim/.doorstop_version", "Valheim/doorstop_config.ini"},
     {},
     "Valheim",
     "DOORSTOP_BOOTSTRAP"},
    {"the game's mods.cfg taken into a Kenshi profile that had its own",
     [](const std::filesystem::path& root) {
         arrange_kenshi_game(root);
         write_file(root / "profiles/p1/mods.cfg", "Old.mod\n");
     },
     take_game_order_into_profile,
     expect_game_order_in_profile,
     {"profiles/p1/mods.cfg"},
     {},
     "profiles/p1",
     "PROFILE_WRITE"},
    {"the game's mods.cfg taken into a new Kenshi profile",
     [](const std::filesystem::path& root) {
         arrange_kenshi_game(root);
         std::filesystem::create_directories(root / "profiles");
     },
     take_game_order_into_profile,
     expect_game_order_in_profile,
     {"profiles/p1/mods.cfg"},
     {},
     "profiles/p1",
     "PROFILE_WRITE"},
    {"a Valheim profile deleted",
     [](const std::filesystem::path& root) {
         write_file(root / "profiles/valheim/p1/BepInEx/plugins/Own/own.dll", "the player's plugin");
         write_file(root / "profiles/valheim/p2/notes.txt", "another profile");
     },
     [](const std::filesystem::path& root) {
         return answer_text(valheim::delete_profile_folder(root / "profiles/valheim", "p1"));
     },
     [](const std::filesystem::path& root) {
         EXPECT_EQ(names_in(root / "profiles/valheim"), std::vector<std::string>{"p2"});
     },
     {},
     "profiles/valheim/p1",
     "profiles/valheim",
     "PROFILE_DELETE"},
};

}  // namespace tallowbox::testing
