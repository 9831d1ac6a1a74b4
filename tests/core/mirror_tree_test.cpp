#include "core/files/mirror_tree.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "core/files/fs_error.h"
#include "support/temp_dir.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;
using testing::contents_at;
using testing::write_file;

ino_t inode_number(const fs::path& file) {
    struct stat info {};
    EXPECT_EQ(::lstat(file.c_str(), &info), 0) << file;
    return info.st_ino;
}

// The mirror holds the same tree: files shared with the source, links made again as links, never
// followed, and what the skip names left out.
TEST(MirrorTree, SharesFilesKeepsLinksAndLeavesOutWhatIsSkipped) {
    testing::TempDir dir;
    write_file(dir / "source/a.txt", "a");
    write_file(dir / "source/sub/b.txt", "b");
    write_file(dir / "source/left-out/c.txt", "c");
    write_file(dir / "outside/secret.txt", "secret");
    fs::create_symlink(dir / "outside", dir / "source/sub/to-outside");

    ASSERT_TRUE(mirror_tree(dir / "source", dir / "mirror",
                            [](const fs::path& relative) { return relative == fs::path("left-out"); }));
    EXPECT_EQ(contents_at(dir / "mirror"),
              (std::map<std::string, std::string>{
                  {"a.txt", "a"}, {"sub", "<folder>"}, {"sub/b.txt", "b"}, {"sub/to-outside", "<folder>"}}));
    EXPECT_EQ(inode_number(dir / "mirror/sub/b.txt"), inode_number(dir / "source/sub/b.txt"));
    EXPECT_TRUE(fs::is_symlink(dir / "mirror/sub/to-outside"));
    EXPECT_EQ(fs::read_symlink(dir / "mirror/sub/to-outside"), dir / "outside");
}

// A step that fails ends the mirror with its error.
TEST(MirrorTree, AFailedStepIsAnswered) {
    struct Case {
        FsStep step;
        fs::path scope;  // relative to the test's folder
    };
    const Case cases[] = {
        {FsStep::kCreateDir, "mirror/sub"}, {FsStep::kList, "source/sub"}, {FsStep::kLink, "mirror/sub/b.txt"}};
    testing::TempDir dir;
    write_file(dir / "source/sub/b.txt", "b");
    for (const auto& c : cases) {
        ScopedFsFault fault(c.step, dir / c.scope, std::errc::no_space_on_device);
        auto mirrored = mirror_tree(dir / "source", dir / "mirror");
        ASSERT_FALSE(mirrored) << c.scope;
        EXPECT_EQ(mirrored.error(), std::errc::no_space_on_device) << c.scope;
        fs::remove_all(dir / "mirror");
    }
}

}  // namespace
}  // namespace tallowbox
