#include <gtest/gtest.h>

#include "core/files/atomic_write.h"
#include "core/files/file_holds.h"
#include "core/files/fs_error.h"
#include "core/files/read_limited.h"
#include "support/temp_dir.h"

namespace tallowbox {
namespace {

bool only_target_in(const std::filesystem::path& folder) {
    int count = 0;
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(folder)) ++count;
    return count == 1;
}

TEST(AtomicReplace, ReplacesTheTargetAndLeavesNoTemporaryFile) {
    testing::TempDir dir;
    auto target = dir / "state-v1.json";
    testing::write_file(target, "old");
    ASSERT_TRUE(atomic_replace(target, "new").ok());
    EXPECT_EQ(testing::read_file_text(target), "new");
    EXPECT_TRUE(only_target_in(dir.path()));
}

TEST(AtomicReplace, AFailingStepLeavesThePreviousFileIntactAndNoTemporary) {
    for (auto step : {FsStep::kOpen, FsStep::kWrite, FsStep::kSync, FsStep::kRename}) {
        testing::TempDir dir;
        auto target = dir / "state-v1.json";
        testing::write_file(target, "previous");
        ScopedFsFault fault(step, dir.path(), std::errc::permission_denied);
        auto result = atomic_replace(target, "replacement");
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(classify_fs_error(result.error()), FsErrorKind::kPermissionDenied);
        EXPECT_EQ(testing::read_file_text(target), "previous");
        EXPECT_TRUE(only_target_in(dir.path())) << static_cast<int>(step);
    }
}

TEST(AtomicReplace, MissingFolderIsNotFound) {
    testing::TempDir dir;
    auto result = atomic_replace(dir / "absent/file.json", "x");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(classify_fs_error(result.error()), FsErrorKind::kNotFound);
}

TEST(ReadLimited, AcceptsExactlyTheLimitAndRefusesOneByteMore) {
    testing::TempDir dir;
    testing::write_file(dir / "at", std::string(100, 'a'));
    testing::write_file(dir / "over", std::string(101, 'a'));
    auto at = read_limited(dir / "at", 100);
    ASSERT_TRUE(at.ok());
    EXPECT_EQ(at->size(), 100u);
    auto over = read_limited(dir / "over", 100);
    ASSERT_FALSE(over.ok());
    EXPECT_TRUE(over.error().too_large);
    auto missing = read_limited(dir / "missing", 100);
    ASSERT_FALSE(missing.ok());
    EXPECT_FALSE(missing.error().too_large);
    EXPECT_EQ(classify_fs_error(missing.error().error), FsErrorKind::kNotFound);
}

TEST(FileHolds, OnlyExactlyTheBytesOfAReadableFile) {
    testing::TempDir dir;
    const std::string large(200'000, 'x');  // several reads
    testing::write_file(dir / "large", large);
    testing::write_file(dir / "empty", "");
    EXPECT_TRUE(file_holds(dir / "large", large));
    EXPECT_TRUE(file_holds(dir / "empty", ""));
    EXPECT_FALSE(file_holds(dir / "large", large.substr(1)));
    EXPECT_FALSE(file_holds(dir / "large", large + "x"));
    EXPECT_FALSE(file_holds(dir / "large", large.substr(0, 150'000) + "y" + large.substr(150'001)));
    EXPECT_FALSE(file_holds(dir / "missing", ""));
    for (auto step : {FsStep::kOpen, FsStep::kRead}) {
        ScopedFsFault fault(step, dir.path(), std::errc::io_error);
        EXPECT_FALSE(file_holds(dir / "large", large)) << static_cast<int>(step);
    }
}

TEST(FsFault, AppliesOnlyAtAndBelowItsScope) {
    ScopedFsFault fault(FsStep::kRead, "/a/b", std::errc::io_error);
    EXPECT_TRUE(injected_fs_error(FsStep::kRead, "/a/b/c"));
    EXPECT_TRUE(injected_fs_error(FsStep::kRead, "/a/b"));
    EXPECT_FALSE(injected_fs_error(FsStep::kRead, "/a/bc"));
    EXPECT_FALSE(injected_fs_error(FsStep::kWrite, "/a/b/c"));
}

}  // namespace
}  // namespace tallowbox
