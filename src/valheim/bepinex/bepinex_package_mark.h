#pragma once
// The mark a BepInEx package carries: written last, synced, into a package nobody sees yet, it
// names the digest of the archive the package was extracted from (an archive that passed a
// published digest) and every file that archive lists, with its size and the SHA-256 of what was
// extracted. A package is taken as ready only while it holds exactly those files with that
// content: one changed after it was marked, even in place at the same size, is never copied into
// a profile.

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
    std::optional<std::string> sha256;  // lower case; absent in an earlier version's mark
};

constexpr auto json_record(json::Is<PackageFile>) {
    return json::record<PackageFile>("PackageFile", json::UnknownKeys::Ignore, json::field("name", &PackageFile::name),
                                     json::field("size", &PackageFile::size),
                                     json::field("sha256", &PackageFile::sha256));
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

// The mark of `package`, or none when it has none that can be read. Earlier versions' marks held
// the digest alone (read with no files), or the files without their digests: neither matches a
// package (which holds its Preloader at least), so such a package is extracted again from its
// archive, once.
std::optional<BepinexPackageMark> read_bepinex_package_mark(const std::filesystem::path& package);

// Writes `mark` into `package` and syncs it and the folder's entries.
Result<void, std::error_code> write_bepinex_package_mark(const std::filesystem::path& package,
                                                         const BepinexPackageMark& mark);

// Whether `package` holds exactly the files `mark` lists, each of its size and digest, beside the
// mark itself: no file missing, changed or added, nothing but files and folders.
bool bepinex_package_matches(const std::filesystem::path& package, const BepinexPackageMark& mark);

}  // namespace tallowbox::valheim
