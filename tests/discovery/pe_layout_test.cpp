#include <gtest/gtest.h>

#include "core/files/file_handle.h"
#include "discovery/dotnet_attributes.h"
#include "discovery/pe_version.h"
#include "support/counting_source.h"
#include "support/crafted_image.h"
#include "support/temp_dir.h"

namespace tallowbox {
namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
// The head both readers start from, and a little more.
constexpr std::uint64_t kFewKiB = 8 << 10;

// A 200 MiB file whose headers would have the readers read most of it, or megabytes of it, before
// finding out that nothing is there: both readers refuse it having read its first page.
TEST(PeLayout, AHeaderPastTheLimitsIsRefusedBeforeTheReadersReadUpToIt) {
    struct Case {
        const char* name;
        testing::CraftedHeader header;
    };
    const Case cases[] = {
        {"PE header near the end", {.pe_offset = static_cast<std::uint32_t>(200 * kMiB - 512)}},
        {"PE header past the first pages", {.pe_offset = 64 << 10}},
        {"65,535 sections", {.section_count = 65'535}},
        {"an optional header of 65,535 bytes", {.optional_size = 65'535}},
    };
    testing::TempDir dir;
    for (const auto& c : cases) {
        const auto file = dir / "Crafted.dll";
        testing::write_crafted_image(file, c.header);
        auto opened = open_regular_for_reading(file);
        ASSERT_TRUE(opened) << c.name;
        const FileByteSource whole(*opened, c.header.file_size);

        const testing::CountingByteSource for_attributes(whole);
        auto uses = read_type_attributes(for_attributes, {"BepInEx", "BepInPlugin"});
        ASSERT_FALSE(uses) << c.name;
        EXPECT_EQ(uses.error(), AssemblyFault::kUnreadable) << c.name;
        EXPECT_LE(for_attributes.bytes_read(), kFewKiB) << c.name;

        const testing::CountingByteSource for_version(whole);
        EXPECT_EQ(read_pe_file_version(for_version), std::nullopt) << c.name;
        EXPECT_LE(for_version.bytes_read(), kFewKiB) << c.name;
    }
}

}  // namespace
}  // namespace tallowbox
