/*
 * Builds the cache paths of one RE_Kenshi version, reads and writes the manifest stored there, and
 * checks a record against the files on disk. The version becomes a folder name and part of file
 * names, so the manifest path and the verification test it first, while the archive and installer
 * path builders leave that to their caller. Reading a manifest only parses it;
 * verify_cached_runtime is the separate step that compares its paths and digests.
 */
#include "kenshi/re_kenshi/cached_runtime.h"

#include <vector>

#include "core/files/read_limited.h"
#include "core/hashing.h"
#include "runtime/files/metadata_write.h"
#include "kenshi/re_kenshi/re_kenshi_errors.h"

namespace tallowbox::kenshi {
namespace {

namespace fs = std::filesystem;

// Plain ASCII ranges keep the answer independent of the locale. Separators are not among them, so
// a valid version stays a single path component.
bool is_version_byte(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

// Components of a recorded path: "\" and "/" separate alike; empty and "." components drop out.
std::vector<std::string_view> path_components(std::string_view text, bool& rooted) {
    // The leading separator is noted apart because splitting drops it: "/a/b" and "a/b" both give
    // "a", "b". The parts are views into `text`, which must outlive them.
    rooted = !text.empty() && (text.front() == '/' || text.front() == '\\');
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = text.size();
        auto part = text.substr(start, end - start);
        if (!part.empty() && part != ".") parts.push_back(part);
        start = end + 1;
    }
    return parts;
}

// Compares spelling without touching the disk: "c\.\x" equals "c/x", but ".." is not resolved and
// letter case counts.
bool same_path(std::string_view recorded, const fs::path& expected) {
    bool recorded_rooted = false;
    bool expected_rooted = false;
    auto a = path_components(recorded, recorded_rooted);
    auto b = path_components(expected.native(), expected_rooted);
    return recorded_rooted == expected_rooted && a == b;
}

// The overload with an error code answers false when the look fails, instead of throwing.
bool is_file(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

}  // namespace

std::string to_compact_json(const CachedRuntime& record) { return json::write_compact(record); }

bool is_valid_runtime_version(std::string_view version) {
    if (version.empty() || version.size() > 32) return false;
    bool only_dots = true;
    for (char c : version) {
        if (!is_version_byte(c)) return false;
        // One other character turns this false for good: ".." is refused, while "0.3.5" passes at
        // its first digit.
        only_dots = only_dots && c == '.';
    }
    return !only_dots;
}

fs::path re_kenshi_archive_path(const fs::path& cache_dir, std::string_view version) {
    const std::string v(version);
    return cache_dir / v / ("RE_Kenshi_v" + v + ".zip");
}

fs::path re_kenshi_installer_path(const fs::path& cache_dir, std::string_view version) {
    const std::string v(version);
    return cache_dir / v / ("re-kenshi-installer-" + v + ".exe");
}

Result<fs::path> cached_runtime_manifest_path(const fs::path& cache_dir, std::string_view version) {
    if (!is_valid_runtime_version(version)) return command_error(kInvalidRuntimeVersion);
    return cache_dir / std::string(version) / "manifest-v1.json";
}

Result<CachedRuntime> read_cached_runtime(const fs::path& cache_dir, std::string_view version) {
    auto path = cached_runtime_manifest_path(cache_dir, version);
    if (!path) return std::move(path).error();
    auto text = read_file(*path);
    // Every read failure gets this answer, not just a missing manifest.
    if (!text) {
        return command_error("RUNTIME_NOT_CACHED", "Download this RE_Kenshi version before opening its installer.");
    }
    auto record = json::read_text<CachedRuntime>(*text);
    if (!record) return command_error("RUNTIME_CACHE_INVALID", "The cached runtime manifest is malformed.");
    return std::move(record).value();
}

bool verify_cached_runtime(const fs::path& cache_dir, const CachedRuntime& record) {
    if (!is_valid_runtime_version(record.version)) {
        (void)command_error(kInvalidRuntimeVersion);
        return false;
    }
    // The recorded paths equal these, so the files are read through the expected forms.
    const fs::path package = re_kenshi_archive_path(cache_dir, record.version);
    const fs::path installer = re_kenshi_installer_path(cache_dir, record.version);
    if (!same_path(record.packagePath, package) || !same_path(record.installerPath, installer)) return false;
    if (!is_file(package) || !is_file(installer)) return false;
    // Hashing comes last because it reads whole files; the installer is hashed only when the
    // archive's digest matched.
    return digest_result_matches(sha256_file_hex(package), record.archiveSha256) &&
           digest_result_matches(sha256_file_hex(installer), record.installerSha256);
}

Result<void> write_cached_runtime(const fs::path& manifest_path, const CachedRuntime& record) {
    return runtime::write_runtime_metadata(manifest_path, json::write_pretty(record));
}

}  // namespace tallowbox::kenshi
