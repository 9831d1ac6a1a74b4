/*
 * Checks the status read that sets the shared mods folder against one profile's mods.cfg and the
 * record of the last apply. StatusFixture supplies the paths, each test writes the files it needs,
 * and read() returns the counts, the names and the record. The last test sends the same request
 * through the command layer and compares the JSON.
 */
#include <gtest/gtest.h>

#include "core/files/fs_error.h"
#include "support/kenshi_fixture.h"
#include "json/json.h"
#include "kenshi/mods/shared_install_status.h"
#include "support/command_harness.h"
#include "support/temp_dir.h"

namespace tallowbox::kenshi {
namespace {

namespace fs = std::filesystem;
using tallowbox::testing::make_kenshi_mod;
using tallowbox::testing::TempDir;
using tallowbox::testing::write_file;

struct StatusFixture {
    // Declared first because the paths below are built from it; they are only names until a test
    // writes something there.
    TempDir dir;
    fs::path game = dir / "game";
    fs::path mods = game / "mods";
    fs::path profiles = dir / "profiles";
    fs::path backups = dir / "backups";

    Result<KenshiSharedInstallStatus> read(const std::string& profile = "p1") {
        return read_kenshi_shared_install_status(backups, profiles, game, profile);
    }
};

TEST(KenshiSharedInstallStatus, FoldersTheProfileDoesNotEnableAreNamed) {
    StatusFixture f;
    // Module names match without regard to case, so B.MOD enables Both through its b.mod although
    // a.mod is not listed. The commented line enables nothing, which leaves Hidden among the
    // others.
    write_file(f.profiles / "p1" / "mods.cfg", "B.MOD\n#hidden.mod\n");
    make_kenshi_mod(f.mods, "Both", {"a.mod", "b.mod"});
    make_kenshi_mod(f.mods, "Hidden", {"hidden.mod"});
    // A module in a subfolder does not enable the folder, though b.mod is in the order.
    make_kenshi_mod(f.mods, "deep", {"sub/b.mod"});
    make_kenshi_mod(f.mods, "Empty", {});
    // Not valid UTF-8, and left out of the count: the four are Both, Hidden, deep and Empty.
    make_kenshi_mod(f.mods, "Bad\xff", {"x.mod"});
    write_file(f.mods / "loose.mod", "");
    auto status = f.read();
    ASSERT_TRUE(status) << status.error().message;
    EXPECT_EQ(json::write_compact(*status),
              R"({"lastApplied":null,"matchesOpenProfile":false,"totalModFolderCount":4,"otherModFolderCount":3,)"
              R"("otherModFolderNames":["deep","Empty","Hidden"]})");
}

// A replace's new copy and the old folder it set aside, as a kill leaves them, are no mod folders.
TEST(KenshiSharedInstallStatus, FoldersThisProgramKeepsForItselfDoNotCount) {
    StatusFixture f;
    for (auto folder : {"Dark", ".tallowbox-new-a1b2c3", ".tallowbox-old-d4e5f6"}) {
        make_kenshi_mod(f.mods, folder, {"Dark.mod"});
    }
    auto status = f.read();
    ASSERT_TRUE(status) << status.error().message;
    EXPECT_EQ(status->total_mod_folder_count, 1u);
    // The profile has no mods.cfg, so nothing is enabled and Dark itself is one of the others.
    EXPECT_EQ(status->other_mod_folder_count, 1u);
    EXPECT_EQ(status->other_mod_folder_names, std::vector<std::string>{"Dark"});
}

TEST(KenshiSharedInstallStatus, OnlyEightOtherFoldersAreNamed) {
    StatusFixture f;
    // Created from j down to a, so the sorted names below cannot come from the order of creation.
    // Only the names stop at eight; both counts stay at 10.
    for (char c = 'j'; c >= 'a'; --c) make_kenshi_mod(f.mods, std::string(1, c), {std::string(1, c) + ".mod"});
    auto status = f.read();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->total_mod_folder_count, 10u);
    EXPECT_EQ(status->other_mod_folder_count, 10u);
    EXPECT_EQ(status->other_mod_folder_names, (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g", "h"}));
}

TEST(KenshiSharedInstallStatus, TheLastAppliedRecordMatchesOnlyTheSameId) {
    StatusFixture f;
    ASSERT_TRUE(write_last_applied_record(f.backups, {"p1", "Main", false, "t", "/b", "/g", 0}));
    EXPECT_TRUE(f.read("p1")->matches_open_profile);
    // Profile ids are compared with case, unlike module names. The record is still returned when
    // it does not match.
    auto other = f.read("P1");
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->matches_open_profile);
    EXPECT_EQ(other->last_applied->profile_id, "p1");
    // The mods folder was never created: that counts as zero folders, not as a failure.
    EXPECT_EQ(other->total_mod_folder_count, 0u);

    // Valid JSON without the record's fields reads as no record.
    write_file(f.backups / "last-applied.json", "{}");
    EXPECT_EQ(f.read()->last_applied, std::nullopt);
}

TEST(KenshiSharedInstallStatus, FailuresEndTheReadInStepOrder) {
    StatusFixture f;
    fs::create_directories(f.mods);
    {
        ScopedFsFault fault(FsStep::kList, f.mods, std::errc::permission_denied);
        EXPECT_EQ(f.read().error().code, "PERMISSION_FAILURE");
        EXPECT_EQ(f.read().error().message,
                  "Tallowbox does not have permission to read the shared Kenshi mods folder.");
    }
    {
        // The same step fails as above, but only a lack of permission gets its own code; an I/O
        // error is a plain MOD_READ.
        ScopedFsFault fault(FsStep::kList, f.mods, std::errc::io_error);
        EXPECT_EQ(f.read().error().code, "MOD_READ");
    }
    write_file(f.profiles / "p1" / "mods.cfg", "\xff");
    EXPECT_EQ(f.read().error().code, "PROFILE_READ");
    // The broken mods.cfg is still there, so STATE_READ shows that the record is read before the
    // profile's order.
    write_file(f.backups / "last-applied.json", "\xff");
    EXPECT_EQ(f.read().error().code, "STATE_READ");
}

TEST(KenshiSharedInstallStatus, TheCommandIsRouted) {
    tallowbox::testing::CommandHarness harness;
    // An installation path that does not exist gives an empty status and no error.
    EXPECT_EQ(
        harness.call("read_kenshi_shared_install_status", R"({"installationPath":"/nowhere","profileId":"p1"})").text,
        R"({"lastApplied":null,"matchesOpenProfile":false,"totalModFolderCount":0,"otherModFolderCount":0,)"
        R"("otherModFolderNames":[]})");
}

}  // namespace
}  // namespace tallowbox::kenshi
