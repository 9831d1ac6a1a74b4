#include <gtest/gtest.h>

#include <future>
#include <vector>

#include "core/files/later_removal.h"
#include "core/hashing.h"
#include "support/command_harness.h"
#include "support/temp_dir.h"
#include "valheim/packs/pack_fixture.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;
using testing::contents_at;

std::string install_args(const std::string& pack) { return R"({"packId":")" + pack + R"(","profileId":"p1"})"; }

// Commands that write one profile, sent at once, run one at a time in the order they came: each
// answers what it did to the profile as the one before left it, and the profile ends as one
// whole version. A save made against the configuration an install has since replaced is refused,
// never written over the pack's file; a delete waits for the install before it and removes the
// whole profile, which the install after it makes anew.
TEST(ValheimProfileWriters, CommandsSentAtOnceRunOneAtATimeWithHonestAnswers) {
    testing::CommandHarness harness;
    const auto packs = harness.storage().valheim.packs_dir;
    const auto profiles = harness.storage().valheim.profiles_dir;
    valheim::testing_packs::make_library_pack_version(packs / "old-pack", "1");
    valheim::testing_packs::make_library_pack_version(packs / "new-pack", "2");
    ASSERT_EQ(harness.call("install_valheim_pack", R"({"packId":"new-pack","profileId":"whole"})").kind,
              ipc::Answer::Kind::kValue);
    const auto whole_new = contents_at(profiles / "whole");

    const std::string save = R"({"profileId":"p1","request":["b.cfg",")" + sha256_hex("value = 1") +
                             R"(","text","value = mine",null]})";
    struct Call {
        std::string name;
        std::string args;
        std::string answer_start;  // the answer's first characters
    };
    const std::vector<Call> calls = {
        {"install_valheim_pack", install_args("new-pack"), R"({"profileId":"p1","packId":"new-pack")"},
        {"save_valheim_config", save, R"({"code":"CONFIG_CHANGED")"},
        {"install_valheim_pack", install_args("old-pack"), R"({"profileId":"p1","packId":"old-pack")"},
        {"delete_game_profile", R"({"gameId":"valheim","profileId":"p1"})", R"({"removedFolder":true})"},
        {"write_valheim_profile_art", R"({"profileId":"p1","pngBytes":[1,2]})", "null"},
        {"install_valheim_pack", install_args("new-pack"), R"({"profileId":"p1","packId":"new-pack")"},
    };
    for (int round = 0; round < 10; ++round) {
        ASSERT_EQ(harness.call("install_valheim_pack", install_args("old-pack")).kind, ipc::Answer::Kind::kValue);
        std::vector<std::future<ipc::Answer>> answers;
        for (const auto& call : calls) answers.push_back(harness.start(call.name, call.args));
        for (std::size_t i = 0; i < calls.size(); ++i) {
            auto answer = answers[i].get();
            EXPECT_TRUE(answer.text.starts_with(calls[i].answer_start))
                << "round " << round << ", " << calls[i].name << " answered " << answer.text;
        }
        EXPECT_EQ(contents_at(profiles / "p1"), whole_new) << "round " << round;
        // Nothing else is left where workspaces are built, once the old ones, which go after the
        // answers, are gone.
        wait_for_later_removals();
        EXPECT_EQ(contents_at(profiles.parent_path()).size(), contents_at(profiles).size() + 1) << "round " << round;
    }
}

}  // namespace
}  // namespace tallowbox
