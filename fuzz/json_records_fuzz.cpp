// Arbitrary bytes through the readers of the JSON records that come from the network or from
// disk. The first byte picks the reader; the rest is the answer or the file, which the file
// readers read from a folder of this process. Whatever a reader accepts must write out and read
// back the same, and the readers that look at one file twice must agree with each other.
//
//   0  GitHub's releases list, and the releases kept from it
//   1  the maker's BepInEx release channel
//   2  the RE_Kenshi catalog file catalog-v1.json
//   3  a cached runtime's manifest-v1.json
//   4  a library pack's manifest
//   5  the tallowbox-pack.json of a pack folder being imported
//   6  a Kenshi snapshot, loaded and listed
//   7  the Kenshi last-applied record
//   8  the saved auth session

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "auth/session_file.h"
#include "app/app_storage.h"
#include "json/json.h"
#include "kenshi/play/last_applied.h"
#include "kenshi/snapshots/snapshots.h"
#include "valheim/bepinex/bepinex_release.h"
#include "kenshi/re_kenshi/cached_runtime.h"
#include "kenshi/re_kenshi/github_refresh.h"
#include "kenshi/re_kenshi/runtime_catalog.h"
#include "valheim/packs/pack_manifest.h"
#include "valheim/packs/pack_records.h"

namespace {

using namespace tallowbox;
namespace fs = std::filesystem;

constexpr std::string_view kSnapshotId = "0f8c1e2a-3b4d-4e5f-8a6b-7c8d9e0f1a2b";
constexpr std::string_view kCachedVersion = "1.2.3";

// One folder per process, removed at its end; each reader has a folder of its own in it.
const fs::path& root() {
    static const fs::path path = [] {
        std::string pattern = (fs::temp_directory_path() / "tallowbox-records-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(root(), ignored);
        });
        return fs::path(pattern);
    }();
    return path;
}

// A new file each time: overwriting one in place makes some file systems flush it on close.
fs::path put(const fs::path& file, std::string_view text) {
    fs::create_directories(file.parent_path());
    std::error_code ignored;
    fs::remove(file, ignored);
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
    return file;
}

template <class T>
void check_round_trip(const T& record) {
    const std::string text = json::write_pretty(record);
    auto back = json::read_text<T>(text);
    if (!back || json::write_pretty(*back) != text) std::abort();
}

void github_releases(std::string_view text) {
    auto answer = json::read_text<std::vector<kenshi::GithubRelease>>(text);
    if (!answer) return;
    auto kept = kenshi::select_re_kenshi_releases(*answer);
    if (kept.size() > answer->size()) std::abort();
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (!kenshi::is_valid_runtime_version(kept[i].version) || kept[i].asset.sha256.size() != 64) std::abort();
        if (i > 0 && kept[i - 1].publishedAt < kept[i].publishedAt) std::abort();
    }
    check_round_trip(kenshi::RuntimeCatalog{1, "github", "", kept});
}

void bepinex_channel(std::string_view text) {
    auto release = valheim::read_bepinex_channel_answer(text);
    if (!release) return;
    // Accepted, it names the version's own cache folder, whatever white space came around it.
    if (release->version != valheim::kBepinexVersion) std::abort();
    if (release->sizeBytes < 1 || release->sizeBytes > valheim::kBepinexPackageLimit) std::abort();
    for (char c : release->contentSha256) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) std::abort();
    }
}

void runtime_catalog(std::string_view text) {
    const fs::path cache = root() / "catalog";
    put(cache / kenshi::kRuntimeCatalogFile, text);
    auto catalog = kenshi::list_re_kenshi_releases(cache);
    if (!catalog) return;
    if (catalog->schemaVersion != 1) std::abort();
    // No package is cached here, so no release can count as available.
    for (const auto& release : catalog->releases) {
        if (release.cacheState != CacheState::kNotCached || release.cachedAt) std::abort();
    }
    check_round_trip(*catalog);
}

void cached_manifest(std::string_view text) {
    const fs::path cache = root() / "cache";
    put(cache / kCachedVersion / "manifest-v1.json", text);
    auto manifest = kenshi::read_cached_runtime(cache, kCachedVersion);
    if (!manifest) return;
    if (kenshi::verify_cached_runtime(cache, *manifest)) std::abort();  // no package lies beside it
    check_round_trip(*manifest);
}

void pack_manifest(std::string_view text) {
    auto manifest = valheim::read_pack_manifest(
        put(root() / "library" / "pack" / valheim::kPackManifestFileName, text));
    if (!manifest) return;
    const std::string written = valheim::manifest_file_text(*manifest);
    auto back = json::read_text<valheim::PackManifest>(written);
    if (!back || valheim::manifest_file_text(*back) != written) std::abort();
}

void pack_declaration(std::string_view text) {
    const fs::path source = root() / "source";
    put(source / valheim::kPackManifestFileName, text);
    auto declaration = valheim::read_pack_build_declaration(source);
    // Whatever a whole manifest declares is what the import takes from it.
    if (auto whole = json::read_text<valheim::PackManifest>(text)) {
        if (declaration.game_versions != whole->compatible_game_versions ||
            declaration.steam_build_ids != whole->compatible_steam_build_ids) {
            std::abort();
        }
    }
}

void snapshot(std::string_view text) {
    const fs::path folder = root() / "snapshots";
    const fs::path file = put(folder / (std::string(kSnapshotId) + ".json"), text);
    auto loaded = kenshi::load_kenshi_snapshot(folder, std::string(kSnapshotId));
    auto summary = kenshi::read_snapshot_summary(file);
    if (bool(loaded) != (summary.status == SnapshotStatus::kAvailable)) std::abort();
    auto listed = kenshi::list_kenshi_snapshots(folder);
    if (!listed || listed->size() != 1 || listed->front() != summary) std::abort();
    if (loaded) check_round_trip(*loaded);
}

void last_applied(std::string_view text) {
    const fs::path backups = root() / "backups";
    put(kenshi::last_applied_file(backups), text);
    auto record = kenshi::read_last_applied_record(backups);
    if (!record) return;
    if (*record) check_round_trip(**record);
}

void auth_session(std::string_view text) {
    static const std::unique_ptr<AppStorage> storage = make_app_storage(root() / "data");
    put(storage->auth.auth_session_file, text);
    auto session = auth::load_auth_session(storage->auth);
    if (!session || !*session) return;
    // What loads can be saved, except tokens the size check only meets once written out.
    if (!auth::save_auth_session(storage->auth, **session)) return;
    auto again = auth::load_auth_session(storage->auth);
    if (!again || *again != *session) std::abort();
}

constexpr void (*kReaders[])(std::string_view) = {
    github_releases,  bepinex_channel, runtime_catalog, cached_manifest, pack_manifest,
    pack_declaration, snapshot,        last_applied,    auth_session,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t reader = data[0] % std::size(kReaders);
    kReaders[reader](std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    return 0;
}
