#include "discovery/steam_proton.h"

#include "core/files/file_steps.h"
#include "core/files/read_limited.h"
#include "discovery/steam.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;

// config_info is a few lines of text; anything larger is not Proton's.
constexpr std::uint64_t kConfigInfoLimit = 64 * 1024;
// The folders config_info names lie inside the build ("files/share/fonts/", "dist/lib64/wine/"):
// the script is a few levels up.
constexpr int kLevelsUp = 4;

// The `proton` script above one of the absolute folders the file names, in the order named.
std::optional<fs::path> proton_named_in(std::string_view config_info) {
    while (!config_info.empty()) {
        const auto feed = config_info.find('\n');
        const fs::path line(config_info.substr(0, feed));
        config_info.remove_prefix(feed == std::string_view::npos ? config_info.size() : feed + 1);
        if (!line.is_absolute()) continue;
        fs::path folder = line.lexically_normal();
        if (!folder.has_filename()) folder = folder.parent_path();  // "…/fonts/"
        for (int level = 0; level <= kLevelsUp && folder.has_relative_path(); ++level) {
            if (is_executable_file(folder / "proton")) return folder / "proton";
            folder = folder.parent_path();
        }
    }
    return std::nullopt;
}

}  // namespace

Result<ProtonRun, ProtonMissing> proton_run_in_game_prefix(const fs::path& install, std::string_view app_id,
                                                           const fs::path& windows_program) {
    auto steamapps = steamapps_root_of_install(install);
    if (!steamapps) return fail(ProtonMissing::kNotInSteamLibrary);
    const auto prefix = *steamapps / "compatdata" / std::string(app_id);
    auto config_info = read_limited(prefix / "config_info", kConfigInfoLimit);
    if (!config_info) return fail(ProtonMissing::kNoPrefix);
    auto proton = proton_named_in(*config_info);
    if (!proton) return fail(ProtonMissing::kNoProton);

    ProtonRun run{*proton, {"run", windows_program.string()}, {"STEAM_COMPAT_DATA_PATH=" + prefix.string()}};
    // Proton copies Steam's client libraries into the prefix from here.
    const auto roots = steam_roots();
    if (!roots.empty()) run.environment.push_back("STEAM_COMPAT_CLIENT_INSTALL_PATH=" + roots.front().string());
    return run;
}

}  // namespace tallowbox
