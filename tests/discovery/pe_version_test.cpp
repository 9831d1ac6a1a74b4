/*
 * Checks that the version reader gets the four-part file version out of a PE image and answers
 * nullopt where no valid version block can be read. The earlier tests build an image as a string
 * and pass its bytes to the reader from memory; the last one goes through files on disk and
 * compares the formatted text.
 */
#include <gtest/gtest.h>

#include "discovery/pe_version.h"
#include "support/pe_image.h"
#include "support/temp_dir.h"

namespace tallowbox {
namespace {

std::optional<FileVersion> version_of(const std::string& image) {
    return read_pe_file_version(MemoryByteSource(std::as_bytes(std::span(image.data(), image.size()))));
}

TEST(PeFileVersion, ReadsTheFixedFileVersionOfBothImageKinds) {
    for (bool pe32_plus : {true, false}) {
        auto image = testing::build_pe_image({.file_version = {5, 4, 23, 2}, .pe32_plus = pe32_plus});
        EXPECT_EQ(version_of(image), (FileVersion{5, 4, 23, 2})) << pe32_plus;
    }
    EXPECT_EQ(version_of(testing::build_pe_image({.file_version = {65535, 0, 1, 65535}})),
              (FileVersion{65535, 0, 1, 65535}));
}

TEST(PeFileVersion, TakesTheFirstVersionBlockWhenIdOneIsAbsent) {
    EXPECT_EQ(version_of(testing::build_pe_image({.version_name_id = 7})), (FileVersion{1, 2, 3, 4}));
}

TEST(PeFileVersion, RefusesImagesWithoutAValidVersionBlock) {
    EXPECT_EQ(version_of(testing::build_pe_image({.signature = 0xFEEF04BC})), std::nullopt);
    EXPECT_EQ(version_of(testing::build_pe_image({.with_version_resource = false})), std::nullopt);
    EXPECT_EQ(version_of("not an image"), std::nullopt);
    EXPECT_EQ(version_of(""), std::nullopt);
}

// The loop stops one byte short of the whole image, so each shorter prefix, the empty one
// included, has to be refused. This holds only while build_pe_image ends with bytes the reader
// needs: padding after them would let a shortened image still give a version.
TEST(PeFileVersion, EveryTruncationIsRefusedWithoutReadingPastTheEnd) {
    auto image = testing::build_pe_image();
    for (std::size_t size = 0; size < image.size(); ++size) {
        EXPECT_EQ(version_of(image.substr(0, size)), std::nullopt) << size;
    }
}

TEST(ReadFileVersion, FormatsTheVersionOfAFile) {
    testing::TempDir dir;
    testing::write_file(dir / "BepInEx.dll", testing::build_pe_image({.file_version = {5, 4, 23, 2}}));
    testing::write_file(dir / "readme.txt", "1.2.3.4");
    std::filesystem::create_directories(dir / "folder.dll");
    EXPECT_EQ(read_file_version(dir / "BepInEx.dll"), "5.4.23.2");
    EXPECT_EQ(read_file_version(dir / "readme.txt"), std::nullopt);
    EXPECT_EQ(read_file_version(dir / "folder.dll"), std::nullopt);
    EXPECT_EQ(read_file_version(dir / "missing.dll"), std::nullopt);
}

}  // namespace
}  // namespace tallowbox
