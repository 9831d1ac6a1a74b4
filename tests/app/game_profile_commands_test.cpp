/*
 * Sends delete_game_profile through the command harness with JSON arguments and compares the whole
 * answer text. One test walks a table of games and ids over a single storage, then looks at what
 * is left on the disk. The other makes the Valheim session state unavailable and shows that this
 * stops the Valheim deletion but not the Kenshi one.
 */
#include "app/game_profile_commands.h"

#include <gtest/gtest.h>

#include "support/command_harness.h"
#include "support/temp_dir.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;

TEST(DeleteGameProfile, EachGameHandlesItsOwnAndOtherIdsAreRefused) {
    testing::CommandHarness harness;
    auto& storage = harness.storage();
    testing::write_file(storage.valheim.profiles_dir / "p1/BepInEx/config/a.cfg", "x");
    testing::write_file(storage.kenshi.profiles_dir / "p1/mods.cfg", "A.mod\n");
    struct Case {
        const char* game_id;
        const char* profile_id;
        std::string answer;
    };
    const std::string refused =
        R"({"code":"INVALID_PROFILE","message":"Only Valheim and Kenshi profiles can be deleted in this build."})";
    // The order of the rows counts: the last two are the same call, which answers true when it
    // removes the folder and false once there is none.
    const Case cases[] = {
        // A Kenshi profile keeps its folder, whatever its id.
        {"kenshi", "p1", R"({"removedFolder":false})"},
        {"kenshi", "../anything", R"({"removedFolder":false})"},
        {"Valheim", "p1", refused},
        {"KENSHI", "p1", refused},
        {"minecraft", "p1", refused},
        {"", "p1", refused},
        {"valheim", "p1", R"({"removedFolder":true})"},
        {"valheim", "p1", R"({"removedFolder":false})"},
    };
    for (const auto& c : cases) {
        auto args = std::string(R"({"gameId":")") + c.game_id + R"(","profileId":")" + c.profile_id + R"("})";
        EXPECT_EQ(harness.call("delete_game_profile", args).text, c.answer) << args;
    }
    EXPECT_FALSE(fs::exists(storage.valheim.profiles_dir / "p1"));
    EXPECT_EQ(testing::read_file_text(storage.kenshi.profiles_dir / "p1/mods.cfg"), "A.mod\n");
}

TEST(DeleteGameProfile, AKenshiProfileDoesNotAskTheValheimSession) {
    testing::CommandHarness harness;
    // The slot stays poisoned for both calls, so the second answer proves that the poisoning works
    // and the first that the Kenshi path does not depend on it.
    harness.storage().valheim.session_slot.lock()->poison();
    EXPECT_EQ(harness.call("delete_game_profile", R"({"gameId":"kenshi","profileId":"p1"})").text,
              R"({"removedFolder":false})");
    EXPECT_EQ(harness.call("delete_game_profile", R"({"gameId":"valheim","profileId":"p1"})").text,
              R"({"code":"SESSION_LOCK","message":"Launch state is unavailable."})");
}

}  // namespace
}  // namespace tallowbox
