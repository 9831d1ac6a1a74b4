/*
 * Binds the command names the pages call to the functions that list, refresh, store, download and
 * launch RE_Kenshi releases. Each row ties a name and its argument names to a thin body, which
 * adds the cache folder from the shared storage and returns the module's result unchanged. Listing
 * and opening the installer are sync commands; the others are async blocking ones and carry the
 * error to answer if their task dies.
 */
#include "kenshi/re_kenshi_commands.h"

#include "kenshi/re_kenshi/catalog_store.h"
#include "kenshi/re_kenshi/github_refresh.h"
#include "kenshi/re_kenshi/installer_launch.h"
#include "kenshi/re_kenshi/package_download.h"
#include "kenshi/re_kenshi/re_kenshi_storage.h"
#include "kenshi/re_kenshi/runtime_catalog.h"

namespace tallowbox {
namespace {

// Each body takes the cache folder from the storage and hands the work to its module.
using namespace runtime;

Result<RuntimeCatalog> list_releases_command(ReKenshiStorage& storage) {
    return list_re_kenshi_releases(storage.cache_dir);
}

Result<RuntimeCatalog> refresh_releases_command(ReKenshiStorage& storage) {
    return fetch_re_kenshi_catalog(storage.cache_dir);
}

Result<RuntimeCatalog> store_catalog_command(ReKenshiStorage& storage, RuntimeCatalog catalog) {
    return store_re_kenshi_catalog(storage.cache_dir, std::move(catalog));
}

// May answer without any download when the cached copy is intact.
Result<CachedRuntime> cache_release_command(ReKenshiStorage& storage, const std::string& version) {
    return download_re_kenshi_release(storage.cache_dir, version);
}

// Returns once the installer has been started, not when it has finished.
Result<void> open_installer_command(ReKenshiStorage& storage, const std::string& version,
                                    const std::string& installation_path) {
    return launch_re_kenshi_installer(storage.cache_dir, version, installation_path);
}

constexpr ipc::DeadWorkerError kCatalogTaskDied{"RUNTIME_CATALOG", "The runtime catalog task stopped unexpectedly."};
constexpr ipc::DeadWorkerError kDownloadTaskDied{"RUNTIME_DOWNLOAD", "The runtime download task stopped unexpectedly."};

}  // namespace

// Argument names follow the order of the body's parameters after storage. For
// open_re_kenshi_installer both are strings, so swapping "version" and "installationPath" would
// still compile but mix up their values.
std::vector<ipc::CommandRow> re_kenshi_commands() {
    return {
        ipc::sync_command<&list_releases_command>("list_re_kenshi_releases"),
        ipc::async_blocking_command<&refresh_releases_command>("refresh_re_kenshi_releases", kCatalogTaskDied),
        // The page builds the published catalog itself; no page may overwrite the native catalog file.
        ipc::not_for_pages(ipc::async_blocking_command<&store_catalog_command>("store_published_re_kenshi_catalog",
                                                                               {"catalog"}, kCatalogTaskDied)),
        ipc::async_blocking_command<&cache_release_command>("cache_re_kenshi_release", {"version"}, kDownloadTaskDied),
        ipc::sync_command<&open_installer_command>("open_re_kenshi_installer", {"version", "installationPath"}),
    };
}

}  // namespace tallowbox
