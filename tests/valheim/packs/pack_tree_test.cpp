/*
 * Checks copy_pack_tree and replace_pack_folder on real files in a temporary folder. The copy lays
 * the source over the destination, leaves out certain names and follows folder links, and when it
 * fails it takes back what it made; the replace also clears what the source does not bring. The
 * tests lay out the folders, make the call, then compare the answer and what is on the disk.
 * ScopedFsFault makes one kind of file step fail under a given path while the object lives, so a
 * failure can be placed at a chosen point.
 */
#include "valheim/packs/pack_tree.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/files/fs_error.h"
#include "support/temp_dir.h"

namespace tallowbox::valheim {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

class PackTreeTest : public ::testing::Test {
protected:
    TempDir dir;
    // Both paths are built from `dir`, so they must stay declared after it: members are
    // initialised in declaration order. Neither folder is created here, so a test that puts
    // nothing in the source runs with a missing one.
    fs::path source = dir / "source";
    fs::path destination = dir / "destination";
};

TEST_F(PackTreeTest, CopiesTheTreeLeavingOutSkippedNamesAtEveryDepth) {
    // Near misses that must be copied: an ending after .log, a name ending in log without the dot,
    // a longer folder name, a folder named like a skipped file (mods.yml) and a file named like a
    // skipped folder (sub/cache). The kind of entry counts as well as its name.
    const char* copied[] = {"output.log.old",      "log.txt",      "catalog",
                            "changelog.md",        "caches/a.dll", "state/b.dll",
                            "mods.yml/inside.txt", "sub/cache",    "sub/plugin.dll"};
    // These match whatever their case, and a skipped folder takes everything below it along, at
    // the top or under sub.
    const char* skipped[] = {"LogOutput.log",
                             "BepInEx.LOG",
                             "notes.Log",
                             ".log",
                             "log",
                             "LOG",
                             "Changelog.TXT",
                             "MODS.YML",
                             "start_game_bepinex.sh",
                             "Start_Server_BepInEx.sh",
                             "Cache/a.dll",
                             "sub/CACHE/b.dll",
                             "sub/_State/c.dll"};
    // Each file holds its own name as text, so a file copied to the wrong place shows up when it
    // is read back.
    for (auto name : copied) testing::write_file(source / name, name);
    for (auto name : skipped) testing::write_file(source / name, name);

    ASSERT_TRUE(copy_pack_tree(source, destination).ok());

    for (auto name : copied) EXPECT_EQ(testing::read_file_text(destination / name), name) << name;
    for (auto name : skipped) EXPECT_FALSE(fs::exists(destination / name)) << name;
    // A skipped folder must not be left behind as an empty one either.
    EXPECT_FALSE(fs::exists(destination / "Cache"));
}

TEST_F(PackTreeTest, CopyReplacesSameNamesAndKeepsExtrasWhileReplaceClearsThem) {
    testing::write_file(source / "a.dll", "new");
    testing::write_file(destination / "a.dll", "old");
    testing::write_file(destination / "extra.dll", "extra");

    ASSERT_TRUE(copy_pack_tree(source, destination).ok());
    EXPECT_EQ(testing::read_file_text(destination / "a.dll"), "new");
    EXPECT_TRUE(fs::exists(destination / "extra.dll"));

    // The copy above left extra.dll in place, so its absence after this call is the work of the
    // replace alone.
    ASSERT_TRUE(replace_pack_folder(source, destination).ok());
    EXPECT_EQ(testing::read_file_text(destination / "a.dll"), "new");
    EXPECT_FALSE(fs::exists(destination / "extra.dll"));
}

// A replace takes a missing source as nothing to do and must not clear the destination; a copy
// answers it as a failure to read.
TEST_F(PackTreeTest, MissingSourceLeavesReplaceAloneAndFailsCopy) {
    testing::write_file(destination / "keep.dll", "keep");
    ASSERT_TRUE(replace_pack_folder(source, destination).ok());
    EXPECT_TRUE(fs::exists(destination / "keep.dll"));

    auto copied = copy_pack_tree(source, dir / "fresh");
    EXPECT_EQ(copied.error().code, "PACK_READ");
    EXPECT_EQ(copied.error().message, "Tallowbox cannot copy pack files.");
    EXPECT_FALSE(fs::exists(dir / "fresh"));  // a failed copy takes back the folder it made
}

TEST_F(PackTreeTest, FollowsFolderLinksButNotBackIntoTheTreeBeingCopied) {
    testing::write_file(dir / "elsewhere/linked.dll", "linked");
    testing::write_file(source / "inner/a.dll", "a");
    fs::create_directory_symlink(dir / "elsewhere", source / "outside");
    // This link leads back to a folder the walk is already inside, so it is left out and the copy
    // still succeeds; following it would never end.
    fs::create_directory_symlink(source, source / "inner/loop");

    ASSERT_TRUE(copy_pack_tree(source, destination).ok());

    EXPECT_EQ(testing::read_file_text(destination / "outside/linked.dll"), "linked");
    EXPECT_FALSE(fs::is_symlink(destination / "outside"));
    EXPECT_FALSE(fs::exists(destination / "inner/loop"));
}

TEST_F(PackTreeTest, ALinkIntoItsOwnDestinationFailsTheCopyAndTakesBackWhatItWrote) {
    // A pack source with a link to the library that it is being copied into.
    const fs::path library = dir / "library";
    // The destination lies inside the linked library: the walk goes through source/library and
    // .staging to pack1, the very folder it is writing. The error must name that path as seen from
    // the source, since that is where the player can find the link.
    const fs::path staging = library / ".staging/pack1";
    testing::write_file(library / "other/kept.dll", "kept");
    testing::write_file(source / "a.dll", "a");
    fs::create_directory_symlink(library, source / "library");
    testing::write_file(staging / "before.dll", "before");

    auto copied = copy_pack_tree(source, staging);
    ASSERT_FALSE(copied.ok());
    EXPECT_EQ(copied.error().code, "PACK_READ");
    EXPECT_EQ(copied.error().message,
              "Tallowbox cannot copy pack files: " + (source / "library/.staging/pack1").string() +
                  " is a second link to a file or folder of the pack. Remove the link, then "
                  "try again.");
    // The recursive listing includes folders, so even an empty one left by the copy would fail
    // this. Only the file that stood there before may remain.
    std::vector<fs::path> left;
    for (const auto& entry : fs::recursive_directory_iterator(staging)) left.push_back(entry.path());
    EXPECT_EQ(left, std::vector<fs::path>{staging / "before.dll"});
    EXPECT_EQ(testing::read_file_text(library / "other/kept.dll"), "kept");
}

TEST_F(PackTreeTest, AFolderReachedASecondTimeThroughLinksFailsTheCopy) {
    // Each level links twice to the next: followed blindly, the one file is copied 2^8 times.
    constexpr int kLevels = 8;
    for (int level = 0; level < kLevels; ++level) {
        const fs::path here = dir / ("level" + std::to_string(level));
        fs::create_directories(here);
        const fs::path next = dir / ("level" + std::to_string(level + 1));
        // The target does not exist yet, so both links dangle until the next round creates it; the
        // last one, level8, comes with the file written after the loop.
        fs::create_directory_symlink(next, here / "a");
        fs::create_directory_symlink(next, here / "b");
    }
    testing::write_file(dir / ("level" + std::to_string(kLevels)) / "file.dll", std::string(1024, 'x'));
    fs::create_directories(source);
    fs::create_directory_symlink(dir / "level0", source / "start");

    auto copied = copy_pack_tree(source, destination);
    ASSERT_FALSE(copied.ok());
    EXPECT_EQ(copied.error().code, "PACK_READ");
    // The copy made the destination itself, so taking back its work removes that folder too.
    EXPECT_FALSE(fs::exists(destination));
}

TEST_F(PackTreeTest, AFileThatFailsAmongManyTakesBackEverythingTheCopyMade) {
    // The remainder by 4 picks the folder: file 30 goes to f2/30, where the fault is placed, and
    // file 1 to f1/1, which the destination already has. So f1 and f1/1 must outlast the failure,
    // while f0, f2 and f3 must go.
    for (int i = 0; i < 64; ++i) testing::write_file(source / ("f" + std::to_string(i % 4)) / std::to_string(i), "x");
    testing::write_file(destination / "f1/1", "old");
    ScopedFsFault fault(FsStep::kCopy, destination / "f2/30", std::errc::io_error);
    auto copied = copy_pack_tree(source, destination);
    ASSERT_FALSE(copied.ok());
    EXPECT_EQ(copied.error().message, "Tallowbox cannot copy a pack file.");
    std::vector<fs::path> left;
    for (const auto& entry : fs::recursive_directory_iterator(destination)) left.push_back(entry.path());
    // Directory iteration has no set order, so the list is sorted before it is compared.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<fs::path>{destination / "f1", destination / "f1/1"}));
}

// The error kind is the same in each case, so the answer can only follow from the step that
// failed: listing the source gives PACK_READ, while removing, creating and copying give
// PACK_WRITE.
TEST_F(PackTreeTest, EachFailingStepHasItsOwnText) {
    testing::write_file(source / "sub/a.dll", "a");
    testing::write_file(destination / "old.dll", "old");
    struct Case {
        FsStep step;
        fs::path scope;
        std::string_view code;
        std::string_view message;
    };
    const Case cases[] = {
        {FsStep::kRemove, destination, "PACK_WRITE", "Tallowbox cannot replace copied pack files."},
        {FsStep::kCreateDir, destination / "sub", "PACK_WRITE", "Tallowbox cannot create pack folders."},
        {FsStep::kList, source / "sub", "PACK_READ", "Tallowbox cannot copy pack files."},
        {FsStep::kCopy, destination / "sub/a.dll", "PACK_WRITE", "Tallowbox cannot copy a pack file."},
    };
    // The rounds share one source and destination. The removal case comes first, while old.dll is
    // sure to be there to clear, and each fault ends with its round, so the next one gets as far
    // as its own step.
    for (const auto& c : cases) {
        ScopedFsFault fault(c.step, c.scope, std::errc::permission_denied);
        auto result = replace_pack_folder(source, destination);
        ASSERT_FALSE(result.ok()) << c.message;
        EXPECT_EQ(result.error().code, c.code);
        EXPECT_EQ(result.error().message, c.message);
    }
}

}  // namespace
}  // namespace tallowbox::valheim
