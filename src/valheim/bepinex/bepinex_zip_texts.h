#pragma once
// The failure texts of extracting a verified BepInEx package into its cache.

#include "runtime/archive/zip_extract.h"

namespace tallowbox::valheim {

inline constexpr runtime::ZipExtractTexts kBepinexZipTexts{
    .archive_code = "RUNTIME_ARCHIVE",
    .write_code = "RUNTIME_CACHE_WRITE",
    .open = "Cannot open the verified BepInEx package.",
    .not_zip = "The verified BepInEx package is not a valid zip archive.",
    .entry = "Cannot read an entry from the BepInEx package.",
    .folder = "Cannot create folders from the BepInEx package.",
    .file = "Cannot write a file from the BepInEx package.",
    .content = "Could not extract the BepInEx package.",
};

}  // namespace tallowbox::valheim
