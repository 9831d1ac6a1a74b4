/*
 * Picks the program that can start a Steam game on this machine and launches it detached with the
 * app id. start_steam_app is the whole path: find_steam_client walks the Steam roots and settles
 * on a program with its leading arguments, start_steam_client appends the launch arguments and
 * hands both to the process launcher, and a failure of either becomes a CommandError. Nothing is
 * kept between calls, so PATH and the roots are looked at again for each start.
 */
#include "discovery/steam_client.h"

#include "core/files/file_steps.h"
#include "core/files/fs_error.h"
#include "discovery/steam.h"
#include "discovery/steam_linux_roots.h"
#include "platform/env.h"
#include "platform/process_launcher.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;

// The error_code overload keeps a missing or unreadable path from throwing; it just counts as no
// file.
bool is_steam_exe(const fs::path& file) {
    std::error_code error;
    return fs::is_regular_file(file, error);
}

std::vector<fs::path> path_folders() {
    std::vector<fs::path> folders;
    auto path = platform::env().get("PATH");
    if (!path) return folders;
    std::string_view rest = *path;
    // An entry runs to the next colon or, without one, to the end of the text: "/usr/bin::bin"
    // splits into "/usr/bin", "" and "bin", of which only the first is absolute and kept.
    while (true) {
        auto colon = rest.find(':');
        fs::path folder(rest.substr(0, colon));
        if (folder.is_absolute()) folders.push_back(std::move(folder));
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return folders;
}

std::optional<fs::path> steam_command() { return find_command("steam", {"/usr/games"}); }

}  // namespace

std::optional<fs::path> find_command(std::string_view name, const std::vector<fs::path>& also) {
    auto folders = path_folders();
    // Appended last, so a program on PATH wins over one of the same name in these folders.
    folders.insert(folders.end(), also.begin(), also.end());
    for (auto& folder : folders) {
        auto program = folder / name;
        if (is_executable_file(program)) return program;
    }
    return std::nullopt;
}

Result<SteamClient, SteamClientMissing> find_steam_client() {
    bool flatpak_without_command = false;
    for (auto& root : steam_roots()) {
        if (is_steam_exe(root / "steam.exe")) return SteamClient{root / "steam.exe", {}};
        if (is_flatpak_steam_root(root)) {
            if (auto flatpak = find_command("flatpak")) return SteamClient{*flatpak, {"run", kSteamFlatpakId}};
            // Noted rather than returned, since a later root may still offer a client. The flag
            // decides the outcome only once the loop has ended without one.
            flatpak_without_command = true;
        } else if (auto steam = steam_command()) {
            return SteamClient{*steam, {}};
        }
    }
    // Without any root the command still starts Steam; a native `steam` does not stand in for
    // the Flatpak client's own Steam, though.
    if (!flatpak_without_command) {
        if (auto steam = steam_command()) return SteamClient{*steam, {}};
    }
    return fail(flatpak_without_command ? SteamClientMissing::kFlatpakWithoutCommand : SteamClientMissing::kNoSteam);
}

CommandError steam_missing_error(SteamClientMissing why) {
    if (why == SteamClientMissing::kFlatpakWithoutCommand) {
        return command_error("STEAM_NOT_FOUND",
                             "Steam is installed as a Flatpak, but the flatpak command was not found. Install "
                             "Flatpak, then try Play again.");
    }
    return command_error("STEAM_NOT_FOUND",
                         "Steam was not found. Install Steam or repair its install, then try Play again.");
}

CommandError steam_start_error(const std::error_code& error) {
    if (classify_fs_error(error) == FsErrorKind::kPermissionDenied) {
        return command_error("PERMISSION_FAILURE", "Tallowbox does not have permission to start Steam.");
    }
    return command_error("STEAM_NOT_FOUND",
                         "Steam could not be started. Confirm Steam is installed, then try Play again.");
}

Result<void> start_steam_client(const SteamClient& client, std::string_view app_id,
                                const std::vector<std::string>& extra) {
    // The client's own arguments have to stay in front: a Flatpak start becomes "run", the Flatpak
    // id, "-applaunch", the app id, then the extras.
    auto arguments = client.arguments;
    for (auto& argument : steam_launch_args(app_id, extra)) arguments.push_back(std::move(argument));
    auto started = platform::process_launcher().start_detached(client.program, arguments, {});
    if (!started) return steam_start_error(started.error());
    return {};
}

Result<fs::path> start_steam_app(std::string_view app_id, const std::vector<std::string>& extra) {
    auto client = find_steam_client();
    if (!client) return steam_missing_error(client.error());
    if (auto started = start_steam_client(*client, app_id, extra); !started) return std::move(started).error();
    return client->program;
}

}  // namespace tallowbox
