#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <string_view>

#include "app/app_command_table.h"
#include "kenshi/kenshi_steam_app.h"
#include "support/command_harness.h"
#include "support/json_quote.h"
#include "support/kenshi_fixture.h"
#include "support/linux_steam.h"
#include "valheim/packs/pack_fixture.h"

namespace tallowbox {
namespace {

// Ids that would leave the profiles folder, carry white space or exceed the length a folder name
// may have: every command that takes a profile id refuses each before it touches a file.
const std::string kRefusedIds[] = {"../escape", "..", "a/b", " p1", "p1\\t", std::string(121, 'a')};

TEST(ProfileIdRefusal, EveryCommandThatTakesAProfileIdRefusesABadOneWithInvalidProfile) {
    // Kenshi in a Steam library, so that its launch gets as far as the profile.
    testing::LinuxSteamMachine machine;
    const auto kenshi_folder = testing::install_steam_app(machine.steam.second_library, kKenshiSteamAppId, "Kenshi");
    testing::make_valid_kenshi(kenshi_folder);
    testing::CommandHarness harness;
    const auto root = harness.data_dir().parent_path();
    valheim::testing_packs::make_library_pack(harness.storage().valheim.packs_dir / "my-pack");
    testing::make_kenshi_mod(root / "mod", "Dark", {"Dark.mod"});
    testing::write_file(root / "valheim" / "valheim.exe", "MZ");
    const std::string kenshi = testing::json_quoted(kenshi_folder);
    const std::string valheim = testing::json_quoted(root / "valheim");
    const std::string mod = testing::json_quoted(root / "mod" / "Dark");
    const std::string pack = testing::json_quoted(root / "mod");

    // Each command's other arguments are valid, so the profile id is what it refuses. ID stands
    // for the quoted id; it is found by its key, since a temporary folder's random name in another
    // argument may hold the letters ID too.
    const std::map<std::string, std::string> calls = {
        {"read_kenshi_profile_mods_cfg", R"({"profileId":ID})"},
        {"sync_kenshi_profile_mods_cfg", R"({"profileId":ID,"installationPath":)" + kenshi + "}"},
        {"append_kenshi_profile_mods", R"({"profileId":ID,"installationPath":)" + kenshi + R"(,"modules":["a.mod"]})"},
        {"set_kenshi_profile_load_order", R"({"profileId":ID,"modules":["a.mod"]})"},
        {"install_kenshi_mod_folder",
         R"({"profileId":ID,"installationPath":)" + kenshi + R"(,"sourceFolder":)" + mod + "}"},
        {"apply_kenshi_pack_folder",
         R"({"profileId":ID,"installationPath":)" + kenshi + R"(,"packFolder":)" + pack + "}"},
        {"read_kenshi_shared_install_status", R"({"installationPath":)" + kenshi + R"(,"profileId":ID})"},
        {"launch_kenshi",
         R"({"installationPath":)" + kenshi + R"(,"profileId":ID,"profileName":"Main","enableReKenshi":false})"},
        {"list_valheim_configs", R"({"profileId":ID})"},
        {"load_valheim_config", R"({"profileId":ID,"fileName":"a.cfg"})"},
        {"save_valheim_config",
         R"({"profileId":ID,"request":{"fileName":"a.cfg","expectedHash":"h","mode":"text","text":""}})"},
        {"restore_valheim_pack_defaults", R"({"profileId":ID,"fileName":"a.cfg","expectedHash":"h"})"},
        {"restore_valheim_mod_defaults", R"({"profileId":ID,"fileName":"a.cfg","expectedHash":"h"})"},
        {"prepare_valheim_profile", R"({"profileId":ID})"},
        {"valheim_profile_has_bepinex", R"({"profileId":ID})"},
        {"write_valheim_profile_art", R"({"profileId":ID,"pngBytes":[1]})"},
        {"read_valheim_profile_art", R"({"profileId":ID})"},
        {"list_valheim_profile_plugins", R"({"profileId":ID})"},
        {"open_valheim_profile_folder", R"({"profileId":ID})"},
        {"delete_game_profile", R"({"gameId":"valheim","profileId":ID})"},
        {"install_valheim_pack", R"({"packId":"my-pack","profileId":ID})"},
        {"install_valheim_catalog_release",
         R"({"profileId":ID,"downloadUrl":"https://127.0.0.1/p.zip","contentSha256":")" + std::string(64, '0') +
             R"(","sizeBytes":10,"packageSlug":"a-b"})"},
        {"launch_valheim", R"({"installationPath":)" + valheim +
                               R"(,"profileId":ID,"profileName":"Main","packId":null,"mode":"vanilla"})"},
    };

    // A new command that takes a profile id joins the table.
    std::set<std::string> taking_an_id;
    for (const auto& row : app_command_table().rows()) {
        for (const auto& arg : row.args) {
            if (arg.key == "profileId") taking_an_id.insert(std::string(row.name));
        }
    }
    std::set<std::string> covered;
    for (const auto& [name, args] : calls) covered.insert(name);
    EXPECT_EQ(covered, taking_an_id);

    const std::string_view placeholder = R"("profileId":ID)";
    for (const auto& [name, args] : calls) {
        for (const auto& id : kRefusedIds) {
            std::string call = args;
            call.replace(call.find(placeholder), placeholder.size(), R"("profileId":)" + testing::json_quoted(id));
            auto answer = harness.call(name, call);
            EXPECT_EQ(answer.text, R"({"code":"INVALID_PROFILE","message":"This profile cannot be opened on disk."})")
                << name << " " << id;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(root / "escape"));
}

}  // namespace
}  // namespace tallowbox
