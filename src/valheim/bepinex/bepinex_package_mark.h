#pragma once
// The mark a BepInEx package carries: written last, synced, into a package nobody sees yet, it
// names the digest of the archive the package was extracted from (an archive that passed a
// published digest) and every file that archive lists, with its size. A package is taken as ready
// only while it holds exactly those files: one changed after it was marked is never copied into a
// profile.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "json/json.h"

namespace tallowbox::valheim {

struct PackageFile {
    std::string name;  // "/"-separated, below the package folder
    std::uint64_t size = 0;
};

constexpr auto json_record(json::Is<PackageFile>) {
    return json::record<PackageFile>("PackageFile", json::UnknownKeys::Ignore, json::field("name", &PackageFile::name),
                                     json::field("size", &PackageFile::size));
}

struct BepinexPackageMark {
    std::string archiveSha256;  // lower case
    std::vector<PackageFile> files;
};

constexpr auto json_record(json::Is<BepinexPackageMark>) {
    return json::record<BepinexPackageMark>("BepinexPackageMark", json::UnknownKeys::Ignore,
                                            json::field("archiveSha256", &BepinexPackageMark::archiveSha256),
                                            json::field("files", &BepinexPackageMark::files));
}

// The mark of `package`, or none when it has none that can be read. An earlier version's mark held
// the digest alone: it is read with no files, so it never matches a package (which holds its
// Preloader at least) and the package is extracted again from its archive.
std::optional<BepinexPackageMark> read_bepinex_package_mark(const std::filesystem::path& package);

// Writes `mark` into `package` and syncs it and the folder's entries.
Result<void, std::error_code> write_bepinex_package_mark(const std::filesystem::path& package,
                                                         const BepinexPackageMark& mark);

// Whether `package` holds exactly the files `mark` lists, each of its size, beside the mark itself:
// no file missing, changed in size or added, nothing but files and folders.
bool bepinex_package_matches(const std::filesystem::path& package, const BepinexPackageMark& mark);

}  // namespace tallowbox::valheim
