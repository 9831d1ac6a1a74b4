#include "valheim/bepinex/bepinex_package_mark.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "core/files/file_steps.h"
#include "core/files/read_limited.h"
#include "core/hashing.h"
#include "core/text/unicode.h"

namespace tallowbox::valheim {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPackageMark = ".tallowbox-archive-sha256";
// A package lists some dozens of files; far more is not a mark of ours.
constexpr std::uint64_t kMarkLimit = 16 * 1024 * 1024;

// The files below `package` (the mark left out) with their sizes; none when anything there is
// neither a file nor a folder, or cannot be looked at.
std::optional<std::map<std::string, std::uint64_t>> files_below(const fs::path& package) {
    std::map<std::string, std::uint64_t> files;
    std::error_code error;
    for (fs::recursive_directory_iterator it(package, error), end; !error && it != end; it.increment(error)) {
        const auto status = it->symlink_status(error);
        if (error) return std::nullopt;
        if (fs::is_directory(status)) continue;
        if (!fs::is_regular_file(status)) return std::nullopt;
        const auto size = it->file_size(error);
        if (error) return std::nullopt;
        files.emplace(it->path().lexically_relative(package).generic_string(), size);
    }
    if (error) return std::nullopt;
    files.erase(std::string(kPackageMark));
    return files;
}

}  // namespace

std::optional<BepinexPackageMark> read_bepinex_package_mark(const fs::path& package) {
    auto text = read_limited(package / kPackageMark, kMarkLimit);
    if (!text) return std::nullopt;
    if (auto mark = json::read_text<BepinexPackageMark>(*text); mark && is_sha256_hex(mark->archiveSha256)) {
        return std::move(mark).value();
    }
    if (is_sha256_hex(*text)) return BepinexPackageMark{.archiveSha256 = to_lower_ascii(*text), .files = {}};
    return std::nullopt;
}

Result<void, std::error_code> write_bepinex_package_mark(const fs::path& package, const BepinexPackageMark& mark) {
    return write_file_replacing(package / kPackageMark, json::write_pretty(mark), true);
}

bool bepinex_package_matches(const fs::path& package, const BepinexPackageMark& mark) {
    auto found = files_below(package);
    if (!found || found->size() != mark.files.size()) return false;
    for (const auto& file : mark.files) {
        auto at = found->find(file.name);
        if (at == found->end() || at->second != file.size || !file.sha256) return false;
    }
    // Sizes first: a package that differs there is told apart without reading a byte.
    return std::ranges::all_of(mark.files, [&](const PackageFile& file) {
        return digest_result_matches(sha256_file_hex(package / fs::path(file.name)), *file.sha256);
    });
}

}  // namespace tallowbox::valheim
