/*
 * Checks SHA-256 hashing of strings and files, the test for what counts as a digest, and digest
 * comparison. The in-memory hash serves as the reference for the large file, while fixed digests
 * pin the empty and "abc" files. File tests work in a temporary directory, and failures are read
 * from the returned result.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/files/fs_error.h"
#include "core/hashing.h"
#include "support/temp_dir.h"

namespace tallowbox {
namespace {

TEST(Hashing, ASha256IsSixtyFourHexDigitsOfEitherCase) {
    const std::string digits = sha256_hex("abc");
    struct Case {
        std::string text;
        bool sha256;
    };
    // The prefixed case swaps the first 7 digits for the 7 characters of "sha256:", so the length
    // stays 64 and only the characters can cause rejection.
    const Case cases[] = {
        {digits, true},
        {"BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD", true},
        {std::string(64, '0'), true},
        {digits.substr(1), false},
        {digits + "0", false},
        {"g" + digits.substr(1), false},
        {" " + digits.substr(1), false},
        {"sha256:" + digits.substr(7), false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_sha256_hex(c.text), c.sha256) << c.text;
}

TEST(Hashing, AFileIsHashedAcrossItsReadBlocks) {
    testing::TempDir dir;
    testing::write_file(dir / "empty", "");
    testing::write_file(dir / "abc", "abc");
    // Long enough to need several reads if blocks are smaller than 200,000 bytes.
    std::string large(200'000, 'x');
    testing::write_file(dir / "large", large);

    EXPECT_EQ(*sha256_file_hex(dir / "empty"), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(*sha256_file_hex(dir / "abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(*sha256_file_hex(dir / "large"), sha256_hex(large));
}

TEST(Hashing, FileFailuresReturnTheFileSystemError) {
    testing::TempDir dir;
    auto missing = sha256_file_hex(dir / "missing");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), std::errc::no_such_file_or_directory);

    testing::write_file(dir / "file", "data");
    // The file exists, so the error expected below comes from the injected read fault, not from a
    // missing path.
    ScopedFsFault fault(FsStep::kRead, dir / "file", std::errc::io_error);
    EXPECT_EQ(sha256_file_hex(dir / "file").error(), std::errc::io_error);
    // A failed result may be passed unchecked; it counts as no match.
    EXPECT_FALSE(digest_result_matches(sha256_file_hex(dir / "file"), "anything"));
}

TEST(Hashing, DigestComparisonIgnoresAsciiCaseOnly) {
    EXPECT_TRUE(digests_match("abcdef01", "ABCDEF01"));
    // A seven-digit prefix must not match the eight-digit value.
    EXPECT_FALSE(digests_match("abcdef01", "abcdef0"));
    EXPECT_FALSE(digests_match("abcdef01", "abcdef02"));
    EXPECT_TRUE(
        digest_result_matches(sha256_hex("abc"), "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"));
}

}  // namespace
}  // namespace tallowbox
