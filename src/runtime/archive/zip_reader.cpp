/*
 * Opens an archive through libzip and reads its entries by index. Callers open it, count the
 * entries, then stat or open an index; open_zip_entry runs the readable check first, which runs
 * the plain stat, so one `stat` serves all three.
 */
#include "runtime/archive/zip_reader.h"

#include "core/files/file_handle.h"

namespace tallowbox::runtime {

Result<ZipArchive, ZipOpenFailure> open_zip(const std::filesystem::path& archive) {
    auto file = open_for_reading(archive);
    if (!file) return fail(ZipOpenFailure::kOpen);
    int error = 0;
    zip_t* handle = zip_fdopen(file->descriptor(), ZIP_RDONLY, &error);
    // zip_fdopen keeps the descriptor only when it succeeds.
    if (!handle) return fail(ZipOpenFailure::kNotZip);
    // The ZipArchive returned below closes the descriptor along with the archive, so `file` must
    // give it up here or it would be closed twice.
    file->release();
    return ZipArchive(handle);
}

zip_int64_t count_zip_entries(zip_t* archive) { return zip_get_num_entries(archive, 0); }

bool stat_zip_entry(zip_t* archive, zip_uint64_t index, zip_stat_t& stat) {
    zip_stat_init(&stat);
    return zip_stat_index(archive, index, 0, &stat) == 0;
}

bool stat_readable_zip_entry(zip_t* archive, zip_uint64_t index, zip_stat_t& stat) {
    if (!stat_zip_entry(archive, index, stat)) return false;
    const zip_uint64_t needed = ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD | ZIP_STAT_NAME | ZIP_STAT_SIZE;
    // libzip sets a bit in `valid` for each field it filled; the values compared below mean
    // nothing without theirs.
    if ((stat.valid & needed) != needed) return false;
    if (stat.encryption_method != ZIP_EM_NONE) return false;
    return stat.comp_method == ZIP_CM_STORE || stat.comp_method == ZIP_CM_DEFLATE;
}

ZipEntry open_zip_entry(zip_t* archive, zip_uint64_t index, zip_stat_t& stat) {
    if (!stat_readable_zip_entry(archive, index, stat)) return nullptr;
    return ZipEntry(zip_fopen_index(archive, index, 0));
}

zip_int64_t read_zip_entry(zip_file_t* entry, void* buffer, zip_uint64_t size) {
    return zip_fread(entry, buffer, size);
}

}  // namespace tallowbox::runtime
