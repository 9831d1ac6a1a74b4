#pragma once
// Extracting a ZIP package into a folder. Only stored and deflated entries are read; names that
// could leave the folder are skipped; entry count and total size are capped, and an entry that
// yields more bytes than its declared size fails the archive.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace tallowbox::runtime {

// Far above any real package; they stop an archive that would fill the disk or the folder.
struct ZipLimits {
    std::uint64_t max_entries = 100'000;
    std::uint64_t max_total_bytes = 2ull * 1024 * 1024 * 1024;  // uncompressed, all entries
};

// The failure texts, which each caller gives for its own package.
struct ZipExtractTexts {
    std::string_view archive_code;  // open, not a ZIP, entry, content read, caps
    std::string_view write_code;    // folder, file, content written
    std::string_view open;
    std::string_view not_zip;
    std::string_view entry;
    std::string_view folder;
    std::string_view file;
    std::string_view content;
};

// A file an extraction wrote: its path under the destination ("/"-separated) and its size, as the
// archive lists it (the last entry of that name).
struct ExtractedFile {
    std::string relative;
    std::uint64_t size = 0;
};

// Whether each file and folder written reaches the storage device before the extraction answers,
// for a folder that is then put in place as a whole whose loss in a power cut would matter.
enum class ZipWrites { kAsWritten, kSynced };

// Every entry is checked and the folders are made before any file is written; then files are
// written on several threads, the entries of one name in archive order, so a later entry of the
// same name replaces an earlier one. Answers the files written. The first failure ends the
// extraction and leaves what was written so far; a failed write answers the write code, never the
// archive's, and a full disk is named with the folder the player knows the destination by.
Result<std::vector<ExtractedFile>> extract_zip(const std::filesystem::path& archive,
                                               const std::filesystem::path& destination, const ZipExtractTexts& texts,
                                               const ZipLimits& limits = {}, ZipWrites writes = ZipWrites::kAsWritten);

}  // namespace tallowbox::runtime
