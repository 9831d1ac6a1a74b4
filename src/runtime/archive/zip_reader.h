#pragma once
// Small owning wrappers over libzip for reading packages: stored and deflated entries only.

#include <filesystem>
#include <memory>

#include <zip.h>

#include "core/result.h"

namespace tallowbox::runtime {

struct ZipArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipArchiveCloser>;

struct ZipEntryCloser {
    void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};
using ZipEntry = std::unique_ptr<zip_file_t, ZipEntryCloser>;

enum class ZipOpenFailure { kOpen, kNotZip };

// Opens the file, then reads its central directory.
Result<ZipArchive, ZipOpenFailure> open_zip(const std::filesystem::path& archive);

// The number of entries; negative when libzip cannot tell.
zip_int64_t count_zip_entries(zip_t* archive);

// Fills `stat` for entry `index`; false when libzip cannot.
bool stat_zip_entry(zip_t* archive, zip_uint64_t index, zip_stat_t& stat);

// Fills `stat` for entry `index`; false for an encrypted entry, a compression method other than
// stored or deflate, a missing name or size, or any other libzip failure.
bool stat_readable_zip_entry(zip_t* archive, zip_uint64_t index, zip_stat_t& stat);

// Opens entry `index` for reading and fills `stat`; null where stat_readable_zip_entry is false
// or libzip cannot open it. Reading an entry to its end checks its CRC-32.
ZipEntry open_zip_entry(zip_t* archive, zip_uint64_t index, zip_stat_t& stat);

// Reads up to `size` bytes of an open entry: the count read, 0 at its end, negative on a failure.
zip_int64_t read_zip_entry(zip_file_t* entry, void* buffer, zip_uint64_t size);

}  // namespace tallowbox::runtime
