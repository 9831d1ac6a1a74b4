/*
 * Writes ZIP archives entry by entry through libzip, and edits finished files byte by byte for
 * cases libzip would not produce. The two are used in that order: write_zip makes a well-formed
 * archive, then patch_bytes alters it in place.
 */
#include "support/zip_builder.h"

#include <stdexcept>

#include <zip.h>

#include "support/temp_dir.h"

namespace tallowbox::testing {

void write_zip(const std::filesystem::path& file, const std::vector<ZipEntryToWrite>& entries) {
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) throw std::runtime_error("zip_open failed");
    for (const auto& entry : entries) {
        bool folder = entry.name.ends_with('/') || entry.name.ends_with('\\');
        // The last argument, 0, leaves the bytes with the caller. libzip reads them when the
        // archive is closed, so `entries` must stay unchanged until then.
        zip_source_t* source = zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
        zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // The archive takes over the source only when the entry was added; after a failure it
            // must be freed here.
            zip_source_free(source);
            throw std::runtime_error("zip_file_add failed: " + entry.name);
        }
        auto i = static_cast<zip_uint64_t>(index);
        // zip_file_add makes an ordinary file entry whatever the name ends in, so the folder mark
        // is set as a DOS attribute.
        if (folder) zip_file_set_external_attributes(archive, i, 0, ZIP_OPSYS_DOS, 0x10);
        zip_int32_t method = entry.method == ZipEntryToWrite::Method::kStore   ? ZIP_CM_STORE
                             : entry.method == ZipEntryToWrite::Method::kBzip2 ? ZIP_CM_BZIP2
                                                                               : ZIP_CM_DEFLATE;
        zip_set_file_compression(archive, i, method, 0);
        if (entry.encrypted && zip_file_set_encryption(archive, i, ZIP_EM_AES_256, "secret") != 0) {
            throw std::runtime_error("encryption not supported");
        }
    }
    // Compression and writing happen in zip_close, so errors in them show up here.
    if (zip_close(archive) != 0) throw std::runtime_error("zip_close failed");
}

void patch_bytes(const std::filesystem::path& file, std::string_view from, std::string_view to) {
    // With equal lengths the offsets and sizes recorded in the archive still fit.
    if (from.size() != to.size()) throw std::invalid_argument("patch_bytes: sizes differ");
    std::string bytes = read_file_text(file);
    std::size_t at = 0;
    int count = 0;
    while ((at = bytes.find(from, at)) != std::string::npos) {
        bytes.replace(at, from.size(), to);
        // The search goes on behind the replacement, so a `to` that contains `from` is not
        // replaced again.
        at += to.size();
        ++count;
    }
    // Throwing before the write leaves the file as it was, and a test cannot go on with an archive
    // that was not altered.
    if (count == 0) throw std::runtime_error("patch_bytes: pattern not found");
    write_file(file, bytes);
}

}  // namespace tallowbox::testing
