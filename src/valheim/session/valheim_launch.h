#pragma once
// Starting Valheim, vanilla or with one profile workspace, always through the Steam client; the
// game's own executable is never started. A profile launch switches Doorstop on for that launch
// only, through the game's command line, pointing it at the workspace's BepInEx preloader. The
// launch then waits for valheim.exe and records it as the one live session.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "valheim/valheim_storage.h"
#include "ipc/app_handle.h"
#include "json/codec.h"
#include "valheim/packs/pack_records.h"
#include "valheim/session/valheim_session.h"

namespace tallowbox::valheim {

struct ValheimLaunchRequest {
    std::filesystem::path installation_path;
    std::string profile_id;
    std::string profile_name;
    ValheimLaunchMode mode = ValheimLaunchMode::kVanilla;
    std::optional<PackManifest> pack_manifest;
};

struct ValheimLaunchResult {
    std::string profile_id;
    ValheimLaunchMode mode = ValheimLaunchMode::kVanilla;
    std::uint32_t process_id = 0;
    std::string executable;  // display texts of paths
    std::optional<std::string> doorstop_target;
    std::string log_path;
    std::string profile_name;
    bool game_bepinex_present = false;
    bool operator==(const ValheimLaunchResult&) const = default;
};

constexpr auto json_record(json::Is<ValheimLaunchResult>) {
    using R = ValheimLaunchResult;
    return json::record<R>("ValheimLaunchResult", json::UnknownKeys::Ignore, json::field("profileId", &R::profile_id),
                           json::field("mode", &R::mode), json::field("processId", &R::process_id),
                           json::field("executable", &R::executable),
                           json::field("doorstopTarget", &R::doorstop_target), json::field("logPath", &R::log_path),
                           json::field("profileName", &R::profile_name),
                           json::field("gameBepinexPresent", &R::game_bepinex_present));
}

// The names the pack's plugins load under, in manifest order: each mod's plugins as its assemblies
// name them (none for a library or data folder; a plugin in two folders once, as BepInEx loads
// one GUID once), else the mod's name.
std::vector<std::string> collect_expected_plugins(const PackManifest& manifest);

// Runs the launch with the session slot's content; the caller holds the slot for the whole run,
// including the wait of up to 90 seconds for the game. A valheim.exe already running outside the
// slot's session is refused before anything is written, so the game the wait finds is the one
// Steam started. A later failure leaves the slot as it was and leaves behind what was already
// written (workspace folder, Doorstop files, launch log lines).
Result<ValheimLaunchResult> start_valheim_session(const std::filesystem::path& profiles_dir,
                                                  const ValheimLaunchRequest& request,
                                                  std::shared_ptr<ValheimSession>& slot);

// The command: `mode` is "vanilla" or "profile"; a named pack's manifest is read before the slot
// is taken, and a successful launch starts the session window task after releasing it.
Result<ValheimLaunchResult> launch_valheim(ipc::AppHandle& app, const std::filesystem::path& packs_dir,
                                           const std::filesystem::path& profiles_dir, ValheimSessionSlot& session_slot,
                                           const std::string& installation_path, const std::string& profile_id,
                                           const std::string& profile_name, const std::optional<std::string>& pack_id,
                                           const std::string& mode);

}  // namespace tallowbox::valheim
