/*
 * Tests the SHA-256 helpers for files and the comparison of their hex digests. Real files in a
 * temporary folder supply the content, and an injected fault supplies a read error that a healthy
 * disk would not give.
 */
#include "runtime/files/file_digest.h"

#include <gtest/gtest.h>

#include "core/files/fs_error.h"
#include "support/temp_dir.h"

namespace tallowbox::runtime {
namespace {

using testing::TempDir;

TEST(FileDigest, HashesContentInAnyBlockSize) {
    TempDir dir;
    testing::write_file(dir / "empty", "");
    testing::write_file(dir / "abc", "abc");
    std::string large(200'000, 'x');
    testing::write_file(dir / "large", large);

    EXPECT_EQ(*sha256_bepinex_file(dir / "empty"), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(*sha256_runtime_file(dir / "abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // No known digest is used for the large file; the two functions only have to agree with each
    // other.
    EXPECT_EQ(*sha256_bepinex_file(dir / "large"), *sha256_catalog_file(dir / "large"));
}

TEST(FileDigest, FailuresReturnTheFileSystemError) {
    TempDir dir;
    auto missing = sha256_catalog_file(dir / "missing");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), std::errc::no_such_file_or_directory);

    testing::write_file(dir / "file", "data");
    // The fault applies while this object lives, so both calls below meet it although the file
    // exists.
    ScopedFsFault fault(FsStep::kRead, dir / "file", std::errc::io_error);
    EXPECT_EQ(sha256_runtime_file(dir / "file").error(), std::errc::io_error);
    // A failed digest must count as a mismatch, never as a match.
    EXPECT_FALSE(digest_result_matches(sha256_runtime_file(dir / "file"), "anything"));
}

TEST(FileDigest, ComparisonIgnoresAsciiCaseOnly) {
    EXPECT_TRUE(digests_match("abcdef01", "ABCDEF01"));
    // A digest that is merely a prefix of the other does not match.
    EXPECT_FALSE(digests_match("abcdef01", "abcdef0"));
    EXPECT_FALSE(digests_match("abcdef01", "abcdef02"));
}

}  // namespace
}  // namespace tallowbox::runtime
