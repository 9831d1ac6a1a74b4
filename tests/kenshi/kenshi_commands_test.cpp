/*
 * Sends commands with JSON arguments through a test harness and compares the answers, mostly as
 * exact text, so key order and spelling are part of what is checked. The cases cover a profile's
 * own mods.cfg, the refusal of bad module names, and capturing, listing and loading snapshots.
 * Calls within a case share the harness's storage, so later steps build on what earlier ones
 * wrote.
 */
#include <gtest/gtest.h>

#include "support/kenshi_fixture.h"
#include "support/command_harness.h"
#include "support/json_quote.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;
using Kind = ipc::Answer::Kind;

TEST(KenshiCommands, ProfileModsCfgCommandsAnswerTheirJsonForms) {
    testing::CommandHarness harness;
    auto game = harness.data_dir().parent_path() / "game";
    testing::make_valid_kenshi(game);
    testing::write_file(game / "data" / "mods.cfg", "x.mod\n");
    // The path is quoted as JSON because it appears inside the expected answers, where a backslash
    // would be escaped.
    auto file = testing::json_quoted(harness.storage().kenshi.profiles_dir / "p1" / "mods.cfg");

    // Reading a profile that has no file yet is an answer with exists false, not an error.
    EXPECT_EQ(harness.call("read_kenshi_profile_mods_cfg", R"({"profileId":"p1"})").text,
              R"({"profileId":"p1","path":)" + file + R"(,"exists":false,"entryCount":0,"text":""})");
    // Syncing brings the game's load order into the profile, so its single x.mod line now appears
    // there.
    EXPECT_EQ(harness
                  .call("sync_kenshi_profile_mods_cfg",
                        R"({"profileId":"p1","installationPath":)" + testing::json_quoted(game) + "}")
                  .text,
              R"({"profileId":"p1","path":)" + file + R"(,"exists":true,"entryCount":1,"text":"x.mod\n"})");
    // X.MOD matches the existing x.mod without regard to case. It is reported in the caller's
    // spelling and not added again, while y.mod goes to the end.
    EXPECT_EQ(
        harness
            .call("append_kenshi_profile_mods", R"({"profileId":"p1","installationPath":)" +
                                                    testing::json_quoted(game) + R"(,"modules":["X.MOD","y.mod"]})")
            .text,
        R"({"profileId":"p1","addedModules":["y.mod"],"alreadyPresent":["X.MOD"],"modsCfg":{"profileId":"p1",)"
        R"("path":)" +
            file + R"(,"exists":true,"entryCount":2,"text":"x.mod\ny.mod\n"}})");
    // An empty list is a valid load order: the file stays in place with no entries.
    EXPECT_EQ(harness.call("set_kenshi_profile_load_order", R"({"profileId":"p1","modules":[]})").text,
              R"({"profileId":"p1","path":)" + file + R"(,"exists":true,"entryCount":0,"text":""})");

    auto bad = harness.call("set_kenshi_profile_load_order", R"({"profileId":"p1","modules":["a.txt"]})");
    EXPECT_EQ(bad.kind, Kind::kError);
    EXPECT_EQ(bad.text, R"({"code":"MOD_MODULE_INVALID","message":"'a.txt' is not a .mod module name."})");
}

TEST(KenshiCommands, AModuleNameWithAControlCharacterChangesNothing) {
    testing::CommandHarness harness;
    auto game = harness.data_dir().parent_path() / "game";
    testing::make_valid_kenshi(game);
    auto file = harness.storage().kenshi.profiles_dir / "p1" / "mods.cfg";
    // The profile starts with known content, so any write by a refused call would show.
    testing::write_file(file, "keep.mod\n");
    const std::string in_game = R"("installationPath":)" + testing::json_quoted(game);
    // The file holds one name per line, so a name with a line break would read back as two
    // entries. The escapes sit in raw strings and become real control characters only when the
    // JSON is parsed. In the first call a.mod is fine, yet the whole list is refused.
    const std::string calls[][2] = {
        {"set_kenshi_profile_load_order", R"({"profileId":"p1","modules":["a.mod","Evil\nInjected.mod"]})"},
        {"set_kenshi_profile_load_order", R"({"profileId":"p1","modules":["Evil\rInjected.mod"]})"},
        {"append_kenshi_profile_mods", R"({"profileId":"p1",)" + in_game + R"(,"modules":["Evil\nInjected.mod"]})"},
        {"append_kenshi_profile_mods", R"({"profileId":"p1",)" + in_game + R"(,"modules":["a\u0000b.mod"]})"},
    };
    for (const auto& [command, args] : calls) {
        auto refused = harness.call(command, args);
        EXPECT_EQ(refused.kind, Kind::kError) << args;
        EXPECT_EQ(refused.text, R"({"code":"MOD_MODULE_INVALID","message":"Module names cannot hold line breaks or )"
                                R"(other control characters."})")
            << args;
        EXPECT_EQ(testing::read_file_text(file), "keep.mod\n") << args;
    }
}

TEST(KenshiCommands, SnapshotCommandsCaptureListAndLoad) {
    testing::CommandHarness harness;
    auto game = harness.data_dir().parent_path() / "game";
    testing::make_valid_kenshi(game);
    EXPECT_EQ(harness.call("list_kenshi_snapshots").text, "[]");

    auto captured = harness.call("capture_kenshi_snapshot", R"({"path":)" + testing::json_quoted(game) + "}");
    ASSERT_EQ(captured.kind, Kind::kValue) << captured.text;
    // The search text is 6 characters long and the identifier after it 36, the length of a UUID in
    // text form. The first match is the snapshot's own id, as the load below confirms.
    auto id = captured.text.substr(captured.text.find(R"("id":")") + 6, 36);
    // Loading must return exactly the text that capturing answered.
    EXPECT_EQ(harness.call("load_kenshi_snapshot", R"({"id":")" + id + R"("})").text, captured.text);
    EXPECT_NE(harness.call("list_kenshi_snapshots").text.find(R"("status":"available")"), std::string::npos);

    // A malformed identifier gets an error of its own, about its form and not about a snapshot
    // that was not found.
    EXPECT_EQ(harness.call("load_kenshi_snapshot", R"({"id":"abc"})").text,
              R"({"code":"SNAPSHOT_ID","message":"Snapshot identifier is invalid."})");
}

}  // namespace
}  // namespace tallowbox
