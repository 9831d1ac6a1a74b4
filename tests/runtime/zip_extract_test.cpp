/*
 * Tests how zip entry names become paths below the output folder and how whole archives are
 * unpacked. Archives are built in a temporary folder and, where a builder would not produce the
 * fault, altered byte by byte afterwards. The extraction reports failures with codes and messages
 * supplied by its caller, so distinct texts show which check stopped it. Several tests also look
 * at the output folder, because bad archives are meant to be turned away before files are written.
 */
#include "runtime/archive/zip_extract.h"

#include <gtest/gtest.h>

#include "core/files/fs_error.h"
#include "runtime/archive/zip_entry_name.h"
#include "support/temp_dir.h"
#include "support/zip_builder.h"

namespace tallowbox::runtime {
namespace {

using testing::TempDir;
using testing::ZipEntryToWrite;
using Method = ZipEntryToWrite::Method;
namespace fs = std::filesystem;

// Names are only judged here and nothing touches the disk. A skipped name gives no target, while
// an accepted one comes back with forward slashes and without empty or "." parts.
TEST(ZipEntryTarget, NamesThatCouldLeaveTheFolderAreSkipped) {
    struct Case {
        const char* name;
        const char* relative;  // nullptr: skipped
        bool folder;
    };
    // Two dots are refused wherever they stand, which also costs the harmless "readme..txt". A
    // letter and colon count as a drive even behind "./" or without a slash, but "2:OII" passes
    // because a digit is no drive letter. "./" is skipped because nothing is left once the dot is
    // removed.
    const Case cases[] = {
        {"BepInEx/core/a.dll", "BepInEx/core/a.dll", false},
        {"BepInEx\\core\\a.dll", "BepInEx/core/a.dll", false},
        {"BepInEx\\core\\", "BepInEx/core", true},
        {"./a//b/./c.txt", "a/b/c.txt", false},
        {"BepInEx/../evil.dll", nullptr, false},
        {"..\\evil.dll", nullptr, false},
        {"readme..txt", nullptr, false},
        {"/etc/passwd", nullptr, false},
        {"\\\\server\\share\\x", nullptr, false},
        {"C:/Windows/x.dll", nullptr, false},
        {"./C:/Windows/x.dll", nullptr, false},
        {"2:OII", "2:OII", false},
        {"c:x.dll", nullptr, false},
        {"./", nullptr, true},
        {"", nullptr, false},
    };
    for (const auto& c : cases) {
        auto target = zip_entry_target(c.name);
        if (!c.relative) {
            // The folder flag is not compared for skipped names, so its value in those rows has no
            // effect.
            EXPECT_FALSE(target.has_value()) << c.name;
            continue;
        }
        ASSERT_TRUE(target.has_value()) << c.name;
        EXPECT_EQ(target->relative, c.relative) << c.name;
        EXPECT_EQ(target->is_folder, c.folder) << c.name;
    }
}

// Each text its own, so a test sees which one the extraction picked.
constexpr ZipExtractTexts kTexts{"ARCHIVE", "WRITE", "open", "not zip", "entry", "folder", "file", "content"};

// The out folder is not created here, so extraction has to make it.
class ZipExtractTest : public ::testing::Test {
protected:
    TempDir dir;
    fs::path archive = dir / "package.zip";
    fs::path out = dir / "out";
};

TEST_F(ZipExtractTest, WritesEntriesSkipsUnsafeNamesAndKeepsTheLaterDuplicate) {
    testing::write_zip(archive,
                       {
                           {.name = "BepInEx\\core\\", .content = ""},
                           {.name = "BepInEx\\core\\BepInEx.Preloader.dll", .content = "pre", .method = Method::kStore},
                           {.name = "deep/er/file.txt", .content = "deep"},
                           {.name = "BepInEx/../evil.dll", .content = "evil"},
                           {.name = "readme..txt", .content = "dots"},
                           {.name = "/abs.txt", .content = "abs"},
                           {.name = "C:/drive.txt", .content = "drive"},
                           {.name = "DUP1.txt", .content = "first"},
                           {.name = "DUP2.txt", .content = "second"},
                       });
    // Gives both entries the same name after the archive is built. The two names are equally long,
    // so the offsets recorded in the archive stay valid.
    testing::patch_bytes(archive, "DUP2.txt", "DUP1.txt");

    // Unsafe names are skipped without failing the archive, so the result is still a success.
    ASSERT_TRUE(extract_zip(archive, out, kTexts).ok());

    EXPECT_EQ(testing::read_file_text(out / "BepInEx/core/BepInEx.Preloader.dll"), "pre");
    EXPECT_EQ(testing::read_file_text(out / "deep/er/file.txt"), "deep");
    // Of two entries with one name, the one later in the archive wins.
    EXPECT_EQ(testing::read_file_text(out / "DUP1.txt"), "second");
    EXPECT_FALSE(fs::exists(dir / "evil.dll"));
    EXPECT_FALSE(fs::exists(out / "readme..txt"));
    EXPECT_FALSE(fs::exists(out / "abs.txt"));
    EXPECT_FALSE(fs::exists(out / "C:"));
    EXPECT_FALSE(fs::exists(dir / "abs.txt"));
}

TEST_F(ZipExtractTest, ManyFilesInManyFoldersAreEachWrittenWhole) {
    std::vector<ZipEntryToWrite> entries;
    // Spreads 60 files over 7 folders, with sizes from 1000 to 3183 bytes. Neighbouring files
    // differ in length and letter, so mixed-up or shortened output would show.
    for (int i = 0; i < 60; ++i) {
        entries.push_back({.name = "mods/m" + std::to_string(i % 7) + "/f" + std::to_string(i) + ".txt",
                           .content = std::string(1000 + i * 37, static_cast<char>('a' + i % 26))});
    }
    testing::write_zip(archive, entries);

    ASSERT_TRUE(extract_zip(archive, out, kTexts).ok());

    for (const auto& entry : entries) EXPECT_EQ(testing::read_file_text(out / entry.name), entry.content) << entry.name;
}

TEST_F(ZipExtractTest, AnUnreadableEntryAnywhereStopsTheArchiveBeforeAnyFileIsWritten) {
    // The readable entry comes first on purpose: if entries were checked only as they were
    // unpacked, good.txt would already be on disk.
    testing::write_zip(archive, {{.name = "good.txt", .content = "good"},
                                 {.name = "later/bzip.txt", .content = "bzip", .method = Method::kBzip2}});

    auto result = extract_zip(archive, out, kTexts);

    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message, "entry");
    EXPECT_FALSE(fs::exists(out / "good.txt"));
}

TEST_F(ZipExtractTest, EntriesThatCannotBeReadFailWithTheCallersTexts) {
    struct Case {
        const char* label;
        std::vector<ZipEntryToWrite> entries;
        // Bytes to replace after the archive is built, or nullptr to leave it as written.
        const char* corrupt_from;
        const char* corrupt_to;
        std::string_view message;
    };
    std::vector<Case> cases;
    cases.push_back(
        {"bzip2", {{.name = "a.txt", .content = "bzip", .method = Method::kBzip2}}, nullptr, nullptr, "entry"});
    cases.push_back(
        {"encrypted", {{.name = "a.txt", .content = "secret", .encrypted = true}}, nullptr, nullptr, "entry"});
    // The content is stored uncompressed, so its text can be found and changed in the file. The
    // recorded checksum then no longer fits, which is noticed only when the content is read.
    cases.push_back({"bad crc",
                     {{.name = "a.txt", .content = "HELLO-CRC", .method = Method::kStore}},
                     "HELLO-CRC",
                     "HELLO-CRX",
                     "content"});
    for (auto& c : cases) {
        // Each round writes the same archive path again, so the cases do not build on one another.
        testing::write_zip(archive, c.entries);
        if (c.corrupt_from) testing::patch_bytes(archive, c.corrupt_from, c.corrupt_to);
        auto result = extract_zip(archive, out, kTexts);
        ASSERT_FALSE(result.ok()) << c.label;
        EXPECT_EQ(result.error().code, "ARCHIVE") << c.label;
        // A method or encryption that cannot be handled gives "entry", a checksum that fails gives
        // "content".
        EXPECT_EQ(result.error().message, c.message) << c.label;
    }
}

TEST_F(ZipExtractTest, ArchiveAndWriteFailuresUseTheCallersCodes) {
    auto missing = extract_zip(dir / "missing.zip", out, kTexts);
    EXPECT_EQ(missing.error().code, "ARCHIVE");
    EXPECT_EQ(missing.error().message, "open");

    // The file now exists and opens, so the failure moves on from "open" to "not zip".
    testing::write_file(archive, "not a zip archive at all");
    auto not_zip = extract_zip(archive, out, kTexts);
    EXPECT_EQ(not_zip.error().code, "ARCHIVE");
    EXPECT_EQ(not_zip.error().message, "not zip");

    // One folder entry and one file inside it, so that each of the two write failures below can be
    // provoked separately.
    testing::write_zip(archive, {{.name = "sub/", .content = ""}, {.name = "sub/a.txt", .content = "a"}});
    {
        // The block limits the fault to this extraction; the next one must be able to create the
        // folder.
        ScopedFsFault fault(FsStep::kCreateDir, out, std::errc::permission_denied);
        auto folder = extract_zip(archive, out, kTexts);
        EXPECT_EQ(folder.error().code, "WRITE");
        EXPECT_EQ(folder.error().message, "folder");
    }
    {
        // Folders can be made again, so extraction gets as far as opening the file and reports
        // "file".
        ScopedFsFault fault(FsStep::kOpen, out / "sub/a.txt", std::errc::permission_denied);
        auto file = extract_zip(archive, out, kTexts);
        EXPECT_EQ(file.error().code, "WRITE");
        EXPECT_EQ(file.error().message, "file");
    }
}

TEST_F(ZipExtractTest, CapsOnEntriesAndTotalSizeRefuseBeforeWriting) {
    testing::write_zip(archive, {{.name = "a.txt", .content = std::string(600, 'a')},
                                 {.name = "b.txt", .content = std::string(600, 'b')}});

    // The archive has two entries against a limit of one, while its 1,200 bytes are well within
    // the size limit.
    auto too_many = extract_zip(archive, out, kTexts, {.max_entries = 1, .max_total_bytes = 10'000});
    EXPECT_EQ(too_many.error().message, "content");
    // Each file of 600 bytes would fit alone; it is their sum of 1,200 that exceeds 1,000.
    auto too_big = extract_zip(archive, out, kTexts, {.max_entries = 10, .max_total_bytes = 1'000});
    EXPECT_EQ(too_big.error().message, "content");
    EXPECT_FALSE(fs::exists(out / "a.txt"));
    // Both limits are inclusive: exactly 2 entries and exactly 1,200 bytes are accepted.
    EXPECT_TRUE(extract_zip(archive, out, kTexts, {.max_entries = 2, .max_total_bytes = 1'200}).ok());
}

TEST_F(ZipExtractTest, AnEntryYieldingMoreThanItsDeclaredSizeFailsTheArchive) {
    constexpr std::size_t kActual = 0x012345;  // its little-endian bytes occur only in the two size fields
    testing::write_zip(archive, {{.name = "big.bin", .content = std::string(kActual, 'z')}});
    // Changes the declared size from 74,565 to 1,000 (0x03E8) in little-endian order. The explicit
    // length of 4 is needed because the literals contain zero bytes, at which a plain C string
    // would end.
    testing::patch_bytes(archive, std::string("\x45\x23\x01\x00", 4), std::string("\xE8\x03\x00\x00", 4));

    auto extracted = extract_zip(archive, out, kTexts);
    ASSERT_FALSE(extracted.ok());
    EXPECT_EQ(extracted.error().code, "ARCHIVE");
    EXPECT_EQ(extracted.error().message, "content");
    std::error_code error;
    // Writing must stop at the declared 1,000 bytes. On failure file_size returns the largest
    // possible value, so a missing file would fail this check too.
    EXPECT_LE(fs::file_size(out / "big.bin", error), 1000u);
}

}  // namespace
}  // namespace tallowbox::runtime
