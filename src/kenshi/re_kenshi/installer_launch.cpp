#include "kenshi/re_kenshi/installer_launch.h"

#include "platform/process_launcher.h"
#include "kenshi/re_kenshi/cached_runtime.h"

namespace tallowbox::runtime {

namespace fs = std::filesystem;

Result<void> launch_re_kenshi_installer(const fs::path& cache_dir, const std::string& version,
                                        const std::string& installation_path) {
    auto record = read_cached_runtime(cache_dir, version);
    if (!record) return std::move(record).error();
    if (!verify_cached_runtime(cache_dir, *record)) {
        return command_error("RUNTIME_CACHE_INVALID",
                             "The cached installer failed verification. Download the version again.");
    }
    std::error_code error;
    fs::path folder = installation_path.empty() ? fs::path() : fs::canonical(installation_path, error);
    if (installation_path.empty() || error) {
        return command_error("INSTALLATION_NOT_FOUND", "The Kenshi folder is unavailable.");
    }
    if (!fs::is_regular_file(folder / "kenshi_x64.exe", error) || !fs::is_directory(folder / "data", error)) {
        return command_error("INVALID_INSTALLATION", "The selected target is not a valid Kenshi installation.");
    }
    // The verified path, rebuilt from the version, is the one started.
    if (!platform::process_launcher().start_detached(re_kenshi_installer_path(cache_dir, record->version), {})) {
        return command_error("RUNTIME_INSTALLER_OPEN", "Could not open the RE_Kenshi installer.");
    }
    return {};
}

}  // namespace tallowbox::runtime
