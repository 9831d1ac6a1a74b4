#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/files/copy_tree.h"
#include "core/files/file_copy.h"
#include "core/files/file_steps.h"
#include "core/files/fs_error.h"
#include "support/special_files.h"
#include "support/temp_dir.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;

struct PreviewTree {
    testing::TempDir dir;
    fs::path source = dir / "source";

    PreviewTree() {
        testing::write_file(source / "a.txt", "a");
        testing::write_file(source / "sub" / "b.txt", "b");
        testing::write_file(dir / "outside.txt", "outside");
    }
};

TEST(CopyTreePreview, ListsWhatTheCopyWouldTakeAndWritesNothing) {
    PreviewTree t;
    fs::create_directory_symlink(t.source, t.source / "sub" / "up");  // a loop, passed over
    auto previewed = preview_copy_tree(t.source, {}, t.source);
    ASSERT_TRUE(previewed.ok());
    std::vector<std::string> names;
    for (const auto& entry : *previewed) names.push_back(entry.lexically_relative(t.source).string());
    std::ranges::sort(names);
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "sub", "sub/b.txt"}));
    EXPECT_EQ(testing::names_in(t.dir.path()), (std::vector<std::string>{"outside.txt", "source"}));
}

// Whatever the copy would refuse that reading the source can tell, the preview meets first, with
// the same step, and a file that cannot be read is told from a target that cannot be written.
TEST(CopyTreePreview, FailsAsTheCopyWouldBeforeAnythingIsWritten) {
    struct Case {
        std::string what;
        TreeCopyStep step;
        void (*arrange)(const PreviewTree& t);
        std::optional<FsStep> fault;  // armed on source/sub/b.txt
    };
    const Case cases[] = {
        {"a link out of the folder", TreeCopyStep::kLinkOutside,
         [](const PreviewTree& t) { fs::create_symlink(t.dir / "outside.txt", t.source / "sub" / "leak"); },
         std::nullopt},
        {"a named pipe", TreeCopyStep::kNotRegularFile,
         [](const PreviewTree& t) {
             ASSERT_TRUE(testing::make_special_file(t.source / "sub" / "pipe", testing::SpecialFile::kPipe));
         },
         std::nullopt},
        {"a folder reached twice", TreeCopyStep::kRevisit,
         [](const PreviewTree& t) {
             fs::create_directory_symlink(t.source / "sub", t.source / "one");
             fs::create_directory_symlink(t.source / "sub", t.source / "two");
         },
         std::nullopt},
        {"a folder that cannot be listed", TreeCopyStep::kList, [](const PreviewTree&) {}, FsStep::kList},
        {"a file that cannot be read", TreeCopyStep::kCopyFile, [](const PreviewTree&) {}, FsStep::kRead},
    };
    for (const auto& c : cases) {
        PreviewTree t;
        c.arrange(t);
        std::optional<ScopedFsFault> fault;
        if (c.fault) {
            const auto scope = *c.fault == FsStep::kList ? t.source / "sub" : t.source / "sub" / "b.txt";
            fault.emplace(*c.fault, scope, std::errc::permission_denied);
        }
        auto previewed = preview_copy_tree(t.source, {}, t.source);
        ASSERT_FALSE(previewed.ok()) << c.what;
        EXPECT_EQ(previewed.error().step, c.step) << c.what;
        EXPECT_EQ(testing::names_in(t.dir.path()), (std::vector<std::string>{"outside.txt", "source"})) << c.what;

        auto copied = copy_tree(t.source, t.dir / "target", {}, t.source);
        ASSERT_FALSE(copied.ok()) << c.what;
        EXPECT_EQ(copied.error().step, c.step) << c.what;
        EXPECT_EQ(copied.error().entry, previewed.error().entry) << c.what;
        EXPECT_EQ(failed_reading_source(copied.error().error), c.fault == FsStep::kRead) << c.what;
        EXPECT_EQ(failed_reading_source(previewed.error().error), c.fault == FsStep::kRead) << c.what;
    }
}

TEST(CopyFileReplacing, TellsAnUnreadableSourceFromAnUnwritableTarget) {
    testing::TempDir dir;
    testing::write_file(dir / "from.txt", "x");
    {
        ScopedFsFault unreadable(FsStep::kRead, dir / "from.txt", std::errc::permission_denied);
        auto copied = copy_file_replacing(dir / "from.txt", dir / "to.txt");
        ASSERT_FALSE(copied.ok());
        EXPECT_TRUE(failed_reading_source(copied.error()));
        EXPECT_EQ(copied.error(), std::errc::permission_denied);
        EXPECT_EQ(copied.error().message(), std::make_error_code(std::errc::permission_denied).message());
    }
    {
        ScopedFsFault unwritable(FsStep::kCopy, dir / "to.txt", std::errc::permission_denied);
        auto copied = copy_file_replacing(dir / "from.txt", dir / "to.txt");
        ASSERT_FALSE(copied.ok());
        EXPECT_FALSE(failed_reading_source(copied.error()));
    }
    auto missing = copy_file_replacing(dir / "missing.txt", dir / "to.txt");
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(failed_reading_source(missing.error()));
    EXPECT_EQ(missing.error(), std::errc::no_such_file_or_directory);
    EXPECT_FALSE(fs::exists(dir / "to.txt"));
}

}  // namespace
}  // namespace tallowbox
