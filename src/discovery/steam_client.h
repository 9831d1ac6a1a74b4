#pragma once
// The Steam client, asked to start a game: `steam.exe` in a root where one is (the Windows form),
// the Flatpak client through `flatpak run com.valvesoftware.Steam` for a root inside its folder,
// and otherwise the `steam` command on PATH (or /usr/games/steam, where Debian puts it). Steam is
// started with "-applaunch <app id> ..." and never followed.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/command_error.h"
#include "core/result.h"

namespace tallowbox {

struct SteamClient {
    std::filesystem::path program;
    std::vector<std::string> arguments;  // ahead of Steam's own: "run" and the Flatpak id
    bool operator==(const SteamClient&) const = default;
};

enum class SteamClientMissing {
    kNoSteam,
    kFlatpakWithoutCommand,  // only a Flatpak root, and no `flatpak` command to start it
};

// Per root in steam_roots() order: its steam.exe file; for a Flatpak root the flatpak command;
// for any other root the steam command. Then the steam command without a root, unless a Flatpak
// root was passed over for want of the flatpak command.
Result<SteamClient, SteamClientMissing> find_steam_client();

// The first regular file named `name` with an execute bit in the absolute folders of PATH, then
// in `also`. Relative and empty PATH entries (the current folder) are passed over.
std::optional<std::filesystem::path> find_command(std::string_view name,
                                                  const std::vector<std::filesystem::path>& also = {});

// STEAM_NOT_FOUND for a machine where no client was found.
CommandError steam_missing_error(SteamClientMissing why);
// PERMISSION_FAILURE when the system denied the start, otherwise STEAM_NOT_FOUND.
CommandError steam_start_error(const std::error_code& error);

// Starts `client` with "-applaunch", the app id and `extra`.
Result<void> start_steam_client(const SteamClient& client, std::string_view app_id,
                                const std::vector<std::string>& extra);

// Finds the client and starts it as start_steam_client does; answers the program that was started.
Result<std::filesystem::path> start_steam_app(std::string_view app_id, const std::vector<std::string>& extra);

}  // namespace tallowbox
