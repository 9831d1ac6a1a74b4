#include "runtime/archive/zip_extract.h"

#include "core/files/file_handle.h"
#include "core/files/file_steps.h"
#include "runtime/archive/zip_entry_name.h"
#include "runtime/archive/zip_reader.h"

namespace tallowbox::runtime {
namespace {

constexpr ZipExtractTexts kBepinexTexts{
    .archive_code = "RUNTIME_ARCHIVE",
    .write_code = "RUNTIME_CACHE_WRITE",
    .open = "Cannot open the verified BepInEx package.",
    .not_zip = "The verified BepInEx package is not a valid zip archive.",
    .entry = "Cannot read an entry from the BepInEx package.",
    .folder = "Cannot create folders from the BepInEx package.",
    .file = "Cannot write a file from the BepInEx package.",
    .content = "Could not extract the BepInEx package.",
};

constexpr ZipExtractTexts kCatalogTexts{
    .archive_code = "CATALOG_ARCHIVE",
    .write_code = "CATALOG_CACHE_WRITE",
    .open = "Cannot open the downloaded package.",
    .not_zip = "The downloaded package is not a valid zip archive.",
    .entry = "Cannot read an entry from the package.",
    .folder = "Cannot create folders from the package.",
    .file = "Cannot write a file from the package.",
    .content = "Could not extract the package.",
};

// The declared sizes are checked before anything is written, so an oversized archive leaves
// the destination untouched.
bool within_caps(zip_t* archive, zip_int64_t count, const ZipLimits& limits) {
    if (static_cast<std::uint64_t>(count) > limits.max_entries) return false;
    std::uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0) continue;
        if (!(stat.valid & ZIP_STAT_SIZE)) continue;
        total += stat.size;
        if (total > limits.max_total_bytes) return false;
    }
    return true;
}

// Copies an entry's content to an open file; `declared` is the size the archive gives for it and
// `budget` what the total cap still allows. The caps were checked against the declared sizes, so
// an entry that yields more than it declared stops before the excess is written.
bool copy_entry(zip_file_t* entry, FileHandle& file, std::uint64_t declared, std::uint64_t& budget) {
    char buffer[64 * 1024];
    for (;;) {
        zip_int64_t n = zip_fread(entry, buffer, sizeof buffer);
        if (n < 0) return false;
        if (n == 0) return true;
        auto size = static_cast<std::uint64_t>(n);
        if (size > declared || size > budget) return false;
        declared -= size;
        budget -= size;
        if (!file.write_all({buffer, static_cast<std::size_t>(size)})) return false;
    }
}

}  // namespace

Result<void> extract_zip(const std::filesystem::path& archive_path, const std::filesystem::path& destination,
                         const ZipExtractTexts& texts, const ZipLimits& limits) {
    auto archive = open_zip(archive_path);
    if (!archive) {
        return command_error(texts.archive_code,
                             archive.error() == ZipOpenFailure::kOpen ? texts.open : texts.not_zip);
    }
    zip_t* za = archive->get();
    zip_int64_t count = zip_get_num_entries(za, 0);
    if (count < 0) return command_error(texts.archive_code, texts.not_zip);
    if (!within_caps(za, count, limits)) return command_error(texts.archive_code, texts.content);

    std::uint64_t budget = limits.max_total_bytes;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        ZipEntry entry = open_zip_entry(za, static_cast<zip_uint64_t>(i), stat);
        if (!entry) return command_error(texts.archive_code, texts.entry);
        auto target = zip_entry_target(stat.name);
        if (!target) continue;
        auto path = destination / target->relative;
        if (target->is_folder) {
            if (!create_folders(path)) return command_error(texts.write_code, texts.folder);
            continue;
        }
        if (!create_folders(path.parent_path())) return command_error(texts.write_code, texts.folder);
        // Never write through a link that might point out of the destination.
        auto file = open_for_writing(path, WriteMode::kReplaceContentNoLink);
        if (!file) return command_error(texts.write_code, texts.file);
        std::uint64_t declared = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
        bool copied = copy_entry(entry.get(), *file, declared, budget);
        bool closed = file->close().ok();
        if (!copied || !closed) return command_error(texts.archive_code, texts.content);
    }
    return {};
}

Result<void> extract_bepinex_zip(const std::filesystem::path& archive, const std::filesystem::path& destination) {
    return extract_zip(archive, destination, kBepinexTexts);
}

Result<void> extract_catalog_zip(const std::filesystem::path& archive, const std::filesystem::path& destination) {
    return extract_zip(archive, destination, kCatalogTexts);
}

}  // namespace tallowbox::runtime
