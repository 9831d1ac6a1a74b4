/*
 * Checks that one shared zip extractor reports failures with the codes and texts of the package it
 * is working for. A helper builds an archive that breaks in a chosen way and extracts it, and a
 * table pairs each breakage with a package's texts and the expected error. The BepInEx and catalog
 * packages thus fail at the same steps but in their own words.
 */
#include <gtest/gtest.h>

#include "core/files/fs_error.h"
#include "support/temp_dir.h"
#include "support/zip_builder.h"
#include "valheim/bepinex/bepinex_zip_texts.h"
#include "valheim/catalog/catalog_zip_texts.h"

namespace tallowbox::valheim {
namespace {

using testing::ZipEntryToWrite;
using Method = ZipEntryToWrite::Method;
namespace fs = std::filesystem;

enum class Fault { kMissing, kNotZip, kBzip2Entry, kEncryptedEntry, kBadCrc, kFolderWrite, kFileWrite };

// Extracts an archive that fails in the way `fault` names.
Result<std::vector<runtime::ExtractedFile>> extract_with_fault(const fs::path& dir, Fault fault,
                                                               const runtime::ZipExtractTexts& texts) {
    const fs::path archive = dir / "package.zip";
    const fs::path out = dir / "out";
    switch (fault) {
        // No archive is written for this case; the path given simply does not exist.
        case Fault::kMissing: return runtime::extract_zip(dir / "missing.zip", out, texts);
        case Fault::kNotZip: testing::write_file(archive, "not a zip archive at all"); break;
        case Fault::kBzip2Entry:
            testing::write_zip(archive, {{.name = "a.txt", .content = "bzip", .method = Method::kBzip2}});
            break;
        case Fault::kEncryptedEntry:
            testing::write_zip(archive, {{.name = "a.txt", .content = "secret", .encrypted = true}});
            break;
        case Fault::kBadCrc:
            // Stored without compression, the content appears in the archive byte for byte, so the
            // patch below can find it. The replacement has the same length, which keeps the
            // archive's offsets valid, while the recorded checksum still belongs to the old text.
            testing::write_zip(archive, {{.name = "a.txt", .content = "HELLO-CRC", .method = Method::kStore}});
            testing::patch_bytes(archive, "HELLO-CRC", "HELLO-CRX");
            break;
        case Fault::kFolderWrite: {
            testing::write_zip(archive, {{.name = "sub/", .content = ""}, {.name = "sub/a.txt", .content = "a"}});
            // Extraction has to happen inside these braces. Leaving with break would end the fault
            // before the call at the bottom of the function.
            ScopedFsFault denied(FsStep::kCreateDir, out, std::errc::permission_denied);
            return runtime::extract_zip(archive, out, texts);
        }
        case Fault::kFileWrite: {
            testing::write_zip(archive, {{.name = "sub/", .content = ""}, {.name = "sub/a.txt", .content = "a"}});
            // Only the open of this one file fails, so the sub folder can still be made and the
            // error comes from writing the file.
            ScopedFsFault denied(FsStep::kOpen, out / "sub/a.txt", std::errc::permission_denied);
            return runtime::extract_zip(archive, out, texts);
        }
    }
    return runtime::extract_zip(archive, out, texts);
}

TEST(PackageZipTexts, EachPackageFailsWithItsOwnCodesAndTexts) {
    struct Case {
        const char* label;
        const runtime::ZipExtractTexts& texts;
        Fault fault;
        std::string_view code;
        std::string_view message;
    };
    // Bad archives and failed writes have separate codes, such as RUNTIME_ARCHIVE and
    // RUNTIME_CACHE_WRITE. Several rows share a code, so the message is what tells them apart: an
    // unsupported or encrypted entry cannot be read, while a wrong checksum is a failed
    // extraction.
    const Case cases[] = {
        {"BepInEx, bzip2", valheim::kBepinexZipTexts, Fault::kBzip2Entry, "RUNTIME_ARCHIVE",
         "Cannot read an entry from the BepInEx package."},
        {"BepInEx, encrypted", valheim::kBepinexZipTexts, Fault::kEncryptedEntry, "RUNTIME_ARCHIVE",
         "Cannot read an entry from the BepInEx package."},
        {"BepInEx, bad crc", valheim::kBepinexZipTexts, Fault::kBadCrc, "RUNTIME_ARCHIVE",
         "Could not extract the BepInEx package."},
        {"BepInEx, not a zip", valheim::kBepinexZipTexts, Fault::kNotZip, "RUNTIME_ARCHIVE",
         "The verified BepInEx package is not a valid zip archive."},
        {"BepInEx, file", valheim::kBepinexZipTexts, Fault::kFileWrite, "RUNTIME_CACHE_WRITE",
         "Cannot write a file from the BepInEx package."},
        {"catalog, missing", kCatalogZipTexts, Fault::kMissing, "CATALOG_ARCHIVE",
         "Cannot open the downloaded package."},
        {"catalog, bzip2", kCatalogZipTexts, Fault::kBzip2Entry, "CATALOG_ARCHIVE",
         "Cannot read an entry from the package."},
        {"catalog, folder", kCatalogZipTexts, Fault::kFolderWrite, "CATALOG_CACHE_WRITE",
         "Cannot create folders from the package."},
    };
    for (const auto& c : cases) {
        // Every case uses the same archive and output names, so each needs a folder of its own.
        testing::TempDir dir;
        auto result = extract_with_fault(dir.path(), c.fault, c.texts);
        // Ends the test on an unexpected success, since there would be no error to read below.
        ASSERT_FALSE(result.ok()) << c.label;
        EXPECT_EQ(result.error().code, c.code) << c.label;
        EXPECT_EQ(result.error().message, c.message) << c.label;
    }
}

}  // namespace
}  // namespace tallowbox::valheim
