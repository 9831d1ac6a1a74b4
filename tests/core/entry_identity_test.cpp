#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/files/entry_identity.h"
#include "support/temp_dir.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;
using testing::write_file;

bool holds(const fs::path& path, const EntryIdentity& recorded) {
    auto held = holds_recorded(path, recorded);
    EXPECT_TRUE(held) << path;
    return held && *held;
}

// Writes `bytes` over the file's content without replacing the file (truncated, then written),
// and gives it the modification time `modified`.
void rewrite_in_place(const fs::path& file, const std::string& bytes, fs::file_time_type modified) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    fs::last_write_time(file, modified);
}

// The same file or folder through a rename and under a second link, as a change's own file is once
// renamed into place or kept under a second name; a folder whatever it holds since.
TEST(EntryIdentity, TheRecordedOneStaysItselfThroughRenamesAndLinks) {
    testing::TempDir dir;
    write_file(dir / "a", "one");
    write_file(dir / "folder/x", "");
    const auto file = known_identity(dir / "a");
    const auto folder = known_identity(dir / "folder");
    ASSERT_TRUE(file && folder);
    struct stat info {};
    ASSERT_EQ(::lstat((dir / "a").c_str(), &info), 0);
    EXPECT_EQ(file->node, (FolderId{info.st_dev, info.st_ino}));
    EXPECT_TRUE(file->content);
    EXPECT_FALSE(folder->content);

    fs::create_hard_link(dir / "a", dir / "second");
    fs::rename(dir / "a", dir / "b");
    fs::rename(dir / "folder", dir / "moved");
    write_file(dir / "moved/y", "more");
    EXPECT_TRUE(holds(dir / "b", *file));
    EXPECT_TRUE(holds(dir / "second", *file));
    EXPECT_TRUE(holds(dir / "moved", *folder));
    EXPECT_FALSE(holds(dir / "a", *file));
    EXPECT_FALSE(holds(dir / "b", *folder));
    fs::create_directory_symlink(dir / "moved", dir / "link");
    EXPECT_FALSE(holds(dir / "link", *folder));
    auto through_link = holds_recorded(dir / "link", *folder, Links::kFollowed);
    EXPECT_TRUE(through_link && *through_link);
}

// A file rewritten in place keeps its inode, but not its size or its modification time; either
// tells it is no longer the one recorded.
TEST(EntryIdentity, AFileRewrittenInPlaceIsNoLongerTheOneRecorded) {
    struct Case {
        std::string what;
        std::string bytes;
        std::chrono::seconds later;
    };
    const Case cases[] = {
        {"the same size, written later", "ONE", std::chrono::seconds(1)},
        {"another size, at the same time", "one more", std::chrono::seconds(0)},
    };
    for (const auto& c : cases) {
        testing::TempDir dir;
        write_file(dir / "a", "one");
        const auto recorded = known_identity(dir / "a");
        ASSERT_TRUE(recorded) << c.what;
        rewrite_in_place(dir / "a", c.bytes, fs::last_write_time(dir / "a") + c.later);
        EXPECT_EQ(known_identity(dir / "a")->node, recorded->node) << c.what;
        EXPECT_FALSE(holds(dir / "a", *recorded)) << c.what;
    }
}

// A freed inode number handed to a new file or folder, as ext4 does: the record then holds the new
// one's number, but the new one was born after, and has a generation of its own.
TEST(EntryIdentity, ANewOneUnderTheRecordedNumberIsNotTheOneRecorded) {
    testing::TempDir dir;
    for (const bool folder : {false, true}) {
        const auto path = dir / (folder ? "folder" : "file");
        auto make = [&] {
            if (folder) {
                fs::create_directory(path);
            } else {
                write_file(path, "x");
            }
        };
        make();
        const auto recorded = known_identity(path);
        ASSERT_TRUE(recorded);
        if (!recorded->born && !recorded->generation) GTEST_SKIP() << "this file system keeps neither";
        // Made again until it is another one as its file system tells them apart (a birth time of a
        // coarse clock can be the same for two made within one tick).
        std::optional<EntryIdentity> made;
        for (int attempt = 0; attempt < 100000 && (!made || is_recorded_one(*recorded, *made)); ++attempt) {
            fs::remove(path);
            make();
            made = known_identity(path);
        }
        ASSERT_TRUE(made);
        auto reused = *recorded;
        reused.node = made->node;
        EXPECT_FALSE(holds(path, reused)) << path;
        EXPECT_TRUE(holds(path, *made)) << path;
        // A record of the number alone, as an earlier version wrote it, bounds the birth of the one
        // it names by when it was written: one born after is not it.
        if (!recorded->born) continue;
        const EntryIdentity by_number_before{made->node, std::nullopt, recorded->born, std::nullopt, std::nullopt};
        const EntryIdentity by_number_after{made->node, std::nullopt, made->born, std::nullopt, std::nullopt};
        EXPECT_FALSE(holds(path, by_number_before)) << path;
        EXPECT_TRUE(holds(path, by_number_after)) << path;
    }
}

TEST(EntryIdentity, TheTextNamesEveryPartAndReadsTheEarlierFormOfDeviceAndInodeAlone) {
    testing::TempDir dir;
    write_file(dir / "a", "one");
    fs::create_directory(dir / "folder");
    for (const auto& path : {dir / "a", dir / "folder"}) {
        const auto identity = known_identity(path);
        ASSERT_TRUE(identity);
        const auto text = identity_text(*identity);
        EXPECT_EQ(identity_from_text(text), identity) << text;
        EXPECT_TRUE(text.starts_with(folder_id_text(identity->node))) << text;
    }
    const EntryIdentity full{
        {2049, 17}, TimeMark{-5, 7}, std::nullopt, 4294967295u, ContentMark{3, TimeMark{1797479172, 999999999}}};
    EXPECT_EQ(identity_text(full), "2049:17;born=-5.000000007;gen=4294967295;size=3;modified=1797479172.999999999");
    EXPECT_EQ(identity_from_text(identity_text(full)), full);
    const EntryIdentity by_number{{2049, 17}, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    EXPECT_EQ(identity_from_text("2049:17"), by_number);
    auto bounded = by_number;
    bounded.born_by = TimeMark{1797479172, 5};
    EXPECT_EQ(identity_text(bounded), "2049:17;bornby=1797479172.000000005");
    EXPECT_EQ(identity_from_text(identity_text(bounded)), bounded);
    for (const std::string bad :
         {"", "2049", "2049:", ":17", "2049:17;", "2049:17 ", "2049:17;born=5", "2049:17;born=5.12",
          "2049:17;born=5.0000000001", "2049:17;gen=x", "2049:17;gen=4294967296", "2049:17;size=3",
          "2049:17;gen=1;born=1.000000000", "2049:17;size=3;modified=1.000000000;gen=1",
          "2049:17;bornby=1.000000000;born=1.000000000", "-1:17"}) {
        EXPECT_EQ(identity_from_text(bad), std::nullopt) << bad;
    }
}

TEST(EntryIdentity, NothingThereHasNoIdentityAndHoldsNothing) {
    testing::TempDir dir;
    auto identity = entry_identity(dir / "missing");
    ASSERT_TRUE(identity);
    EXPECT_EQ(*identity, std::nullopt);
    EXPECT_EQ(known_identity(dir / "missing/below"), std::nullopt);
    write_file(dir / "a", "one");
    EXPECT_FALSE(holds(dir / "missing", *known_identity(dir / "a")));
}

}  // namespace
}  // namespace tallowbox
