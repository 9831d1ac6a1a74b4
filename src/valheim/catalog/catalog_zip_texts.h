#pragma once
// The failure texts of extracting a downloaded catalog release package.

#include "runtime/archive/zip_extract.h"

namespace tallowbox::valheim {

inline constexpr runtime::ZipExtractTexts kCatalogZipTexts{
    .archive_code = "CATALOG_ARCHIVE",
    .write_code = "CATALOG_CACHE_WRITE",
    .open = "Cannot open the downloaded package.",
    .not_zip = "The downloaded package is not a valid zip archive.",
    .entry = "Cannot read an entry from the package.",
    .folder = "Cannot create folders from the package.",
    .file = "Cannot write a file from the package.",
    .content = "Could not extract the package.",
};

}  // namespace tallowbox::valheim
