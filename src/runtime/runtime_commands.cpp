/*
 * Builds the table that ties each runtime command name to the function behind it, together with
 * its argument names. Listing releases and opening the installer are synchronous rows; refreshing,
 * storing and caching are blocking work in asynchronous rows, each carrying an error for a task
 * that stops unexpectedly.
 */
#include "runtime/runtime_commands.h"

#include "runtime/re_kenshi/catalog_store.h"
#include "runtime/re_kenshi/github_refresh.h"
#include "runtime/re_kenshi/installer_launch.h"
#include "runtime/re_kenshi/package_download.h"
#include "runtime/re_kenshi/runtime_catalog.h"

namespace tallowbox {
namespace {

// The written-out pointer type fixes which signature is meant, and constexpr lets the pointer
// serve as a template argument below.
constexpr Result<runtime::RuntimeCatalog> (*kListReleases)(AppStorage&) = &runtime::list_re_kenshi_releases;
// Shared by the refresh and store rows, which both work on the catalog; caching a release has its
// own error.
constexpr ipc::DeadWorkerError kCatalogTaskDied{"RUNTIME_CATALOG", "The runtime catalog task stopped unexpectedly."};
constexpr ipc::DeadWorkerError kDownloadTaskDied{"RUNTIME_DOWNLOAD", "The runtime download task stopped unexpectedly."};

}  // namespace

// Command and argument names are plain strings, so the compiler cannot notice when a caller's
// spelling no longer matches a row.
std::vector<ipc::CommandRow> runtime_commands() {
    return {
        ipc::sync_command<kListReleases>("list_re_kenshi_releases"),
        ipc::async_blocking_command<&runtime::refresh_re_kenshi_releases>("refresh_re_kenshi_releases",
                                                                          kCatalogTaskDied),
        // The page builds the published catalog itself; no page may overwrite the native catalog file.
        ipc::not_for_pages(ipc::async_blocking_command<&runtime::store_published_re_kenshi_catalog>(
            "store_published_re_kenshi_catalog", {"catalog"}, kCatalogTaskDied)),
        ipc::async_blocking_command<&runtime::cache_re_kenshi_release>("cache_re_kenshi_release", {"version"},
                                                                       kDownloadTaskDied),
        ipc::sync_command<&runtime::open_re_kenshi_installer>("open_re_kenshi_installer",
                                                              {"version", "installationPath"}),
    };
}

}  // namespace tallowbox
