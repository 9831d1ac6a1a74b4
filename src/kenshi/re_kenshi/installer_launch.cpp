/*
 * Starts the cached installer of one version in the Proton prefix of a chosen Kenshi folder, and
 * changes neither the cache nor the folder itself. Control runs through a chain of checks, each
 * returning its own error code: the cache record, the cached files, the folder, then the Proton
 * run. Only when they have passed is the process started, detached, so success means that the
 * installer was opened and says nothing of how it ended.
 */
#include "kenshi/re_kenshi/installer_launch.h"

#include "discovery/steam_proton.h"
#include "kenshi/kenshi_steam_app.h"
#include "kenshi/re_kenshi/cached_runtime.h"
#include "platform/process_launcher.h"

namespace tallowbox::kenshi {

namespace fs = std::filesystem;

namespace {

// The installer is a Windows program: it runs in Kenshi's Proton prefix, as Kenshi does. By what is
// missing, in ProtonMissing order.
constexpr std::string_view kProtonMissing[] = {
    "The RE_Kenshi installer is a Windows program, which Tallowbox runs with the Proton that runs Kenshi, and this "
    "Kenshi folder is not in a Steam library. Install Kenshi through Steam, connect that folder, then open the "
    "installer again.",
    "Kenshi has not run under Proton yet, and the RE_Kenshi installer runs in the same place. Start Kenshi once from "
    "Steam, close it, then open the installer again.",
    "The Proton version that last ran Kenshi is no longer installed. Start Kenshi once from Steam, close it, then open "
    "the installer again.",
};

}  // namespace

Result<void> launch_re_kenshi_installer(const fs::path& cache_dir, const std::string& version,
                                        const std::string& installation_path) {
    auto record = read_cached_runtime(cache_dir, version);
    if (!record) return std::move(record).error();
    // A readable record is not enough: the cached files may have changed since the download, so
    // they are verified again before each start.
    if (!verify_cached_runtime(cache_dir, *record)) {
        return command_error("RUNTIME_CACHE_INVALID",
                             "The cached installer failed verification. Download the version again.");
    }
    std::error_code error;
    fs::path folder = installation_path.empty() ? fs::path() : fs::canonical(installation_path, error);
    // The empty path is tested again because it skips canonical(), which leaves error unset. A
    // missing folder or a broken link does set it.
    if (installation_path.empty() || error) {
        return command_error("INSTALLATION_NOT_FOUND", "The Kenshi folder is unavailable.");
    }
    if (!fs::is_regular_file(folder / "kenshi_x64.exe", error) || !fs::is_directory(folder / "data", error)) {
        return command_error("INVALID_INSTALLATION", "The selected target is not a valid Kenshi installation.");
    }
    // The verified path, rebuilt from the version, is the one started.
    auto run = proton_run_in_game_prefix(folder, kKenshiSteamAppId,
                                         re_kenshi_installer_path(cache_dir, record->version));
    // The error's number is the index into kProtonMissing, so 1 picks the text about Kenshi not
    // having run yet. A new ProtonMissing value needs its text at the same position, or this reads
    // past the array.
    if (!run) return command_error("RUNTIME_INSTALLER_OPEN", kProtonMissing[static_cast<std::size_t>(run.error())]);
    if (!platform::process_launcher().start_detached(run->program, run->arguments, run->environment)) {
        return command_error("RUNTIME_INSTALLER_OPEN", "Could not open the RE_Kenshi installer.");
    }
    return {};
}

}  // namespace tallowbox::kenshi
