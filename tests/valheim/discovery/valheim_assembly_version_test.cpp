/*
 * Checks how a game version is read out of compiled .NET code: three integer constants loaded one
 * after another, then a newobj and a stsfld instruction. The first test gives
 * scan_assembly_version hand-built byte strings, so each rule on opcodes, ranges and length has
 * its own row. The second puts such bytes in the managed assembly of a game folder and reads them
 * back through read_valheim_assembly_version.
 */
#include <gtest/gtest.h>

#include "valheim/discovery/valheim_assembly_version.h"
#include "support/temp_dir.h"

namespace tallowbox {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Takes the left side by value, so the copy can grow and be returned; chains such as head + kTail
// + more leave the shared kTail unchanged.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const Bytes kTail = {0x73, 1, 0, 0, 0x0A, 0x80, 2, 0, 0, 0x04};  // newobj token, stsfld token

TEST(ScanAssemblyVersion, BytePatterns) {
    struct Case {
        const char* name;
        Bytes code;
        std::optional<std::string> version;
    };
    // Operands are little-endian: 0xE7 0x03 is 999, the largest part shown to pass, and 0xE8 0x03
    // is 1000, which is skipped. The shortest match is 13 bytes: three one-byte loads plus two
    // five-byte instructions. A refused match does not end the scan, as a later one in the same
    // bytes is still found.
    const Case cases[] = {
        {"ldc.i4.0, ldc.i4 217, ldc.i4.s 46", Bytes{0x16, 0x20, 0xD9, 0, 0, 0, 0x1F, 0x2E} + kTail, "0.217.46"},
        {"exactly 13 bytes", Bytes{0x17, 0x18, 0x19, 0x73, 1, 2, 3, 4, 0x80, 5, 6, 7, 8}, "1.2.3"},
        {"cut to 12 bytes", Bytes{0x17, 0x18, 0x19, 0x73, 1, 2, 3, 4, 0x80, 5, 6, 7}, std::nullopt},
        {"ldc.i4.m1 first is skipped", Bytes{0x15, 0x18, 0x19} + kTail + Bytes{0x1A, 0x17, 0x18} + kTail, "4.1.2"},
        {"major 10 is skipped", Bytes{0x1F, 10, 0x16, 0x16} + kTail + Bytes{0x1E, 0x16, 0x16} + kTail, "8.0.0"},
        {"minor 1000 is skipped", Bytes{0x16, 0x20, 0xE8, 0x03, 0, 0, 0x16} + kTail + Bytes{0x17, 0x17, 0x17} + kTail,
         "1.1.1"},
        {"ldc.i4.s 0xFF is -1", Bytes{0x16, 0x1F, 0xFF, 0x16} + kTail, std::nullopt},
        {"ldc.i4 999 passes", Bytes{0x16, 0x20, 0xE7, 0x03, 0, 0, 0x20, 0xE7, 0x03, 0, 0} + kTail, "0.999.999"},
        {"first acceptable wins", Bytes{0x00, 0x17, 0x18, 0x19} + kTail + Bytes{0x1A, 0x1B, 0x1C} + kTail, "1.2.3"},
        {"no stsfld after the token", Bytes{0x17, 0x18, 0x19, 0x73, 1, 2, 3, 4, 0x00, 5, 6, 7, 8}, std::nullopt},
        {"pattern in the last 9 bytes", Bytes(8, 0x00) + Bytes{0x17, 0x18, 0x19, 0x73, 1, 2, 3, 4, 0x80}, std::nullopt},
        {"same 9 bytes then 4 more", Bytes(8, 0x00) + Bytes{0x17, 0x18, 0x19, 0x73, 1, 2, 3, 4, 0x80, 0, 0, 0, 0},
         "1.2.3"},
        {"ldc.i4 running past the end", Bytes(12, 0x00) + Bytes{0x20, 1}, std::nullopt},
        {"empty", Bytes{}, std::nullopt},
    };
    for (auto& c : cases) EXPECT_EQ(scan_assembly_version(c.code), c.version) << c.name;
}

TEST(ReadValheimAssemblyVersion, ReadsTheManagedAssemblyOfTheFolder) {
    testing::TempDir dir;
    EXPECT_EQ(read_valheim_assembly_version(dir.path()), std::nullopt);
    Bytes code = Bytes{0x16, 0x20, 0xD9, 0, 0, 0, 0x1F, 0x2E} + kTail;
    testing::write_file(dir / "valheim_Data/Managed/assembly_valheim.dll", std::string(code.begin(), code.end()));
    EXPECT_EQ(read_valheim_assembly_version(dir.path()), "0.217.46");
    // Growing the file keeps its first bytes, so the version pattern is still there and the size
    // alone makes the answer empty.
    std::filesystem::resize_file(dir / "valheim_Data/Managed/assembly_valheim.dll", kValheimAssemblyLimit + 1);
    EXPECT_EQ(read_valheim_assembly_version(dir.path()), std::nullopt);
    testing::write_file(dir / "valheim_Data/Managed/assembly_valheim.dll", "");
    EXPECT_EQ(read_valheim_assembly_version(dir.path()), std::nullopt);
}

}  // namespace
}  // namespace tallowbox
