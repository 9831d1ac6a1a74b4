#include "kenshi/session/kenshi_session.h"

#include <chrono>
#include <vector>

#include "core/display_path.h"
#include "core/files/file_steps.h"
#include "core/session_slot.h"
#include "discovery/steam.h"
#include "discovery/steam_client.h"
#include "kenshi/game_layout.h"
#include "kenshi/kenshi_steam_app.h"
#include "kenshi/play/play_preparation.h"

namespace tallowbox::kenshi {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::chrono::seconds kWaitLimit{90};
constexpr auto kLookInterval = 500ms;

KenshiLaunchResult launch_result(const KenshiSession& session, const fs::path& started,
                                 const fs::path& installation_path, bool enable_re_kenshi,
                                 KenshiPlayPreparation preparation) {
    return KenshiLaunchResult{session.profile_id,
                              session.profile_name,
                              session.process_id,
                              display_path(started),
                              session.method,
                              true,
                              display_path(installation_path),
                              enable_re_kenshi,
                              std::move(preparation.backup_path),
                              preparation.mods_cfg_seeded,
                              preparation.mods_cfg_applied,
                              std::move(preparation.profile_mods_cfg_path),
                              std::move(preparation.previous_profile_id),
                              std::move(preparation.previous_profile_name),
                              preparation.switched_from_other_profile};
}

// A launch that fails once the game folder holds the profile leaves it so (the game may still be
// starting, and pulling its files from under it is worse), and says so.
CommandError after_the_switch(CommandError error) {
    error.message += " Kenshi's load order and RE_Kenshi setting are now this profile's.";
    return error;
}

}  // namespace

platform::ProcessTable& kenshi_process_table() {
    static platform::ProcessTable table;
    return table;
}

void refresh_kenshi_session(std::shared_ptr<KenshiSession>& slot) {
    if (!slot) return;
    const platform::FoundProcess game{slot->process_id, slot->process_start_time};
    if (!kenshi_process_table().is_running(game, kKenshiProcessName)) slot.reset();
}

KenshiSessionStatus describe_kenshi_session(std::shared_ptr<KenshiSession>& slot) {
    refresh_kenshi_session(slot);
    if (!slot) return KenshiSessionStatus{};
    return KenshiSessionStatus{true,
                               slot->profile_id,
                               slot->profile_name,
                               slot->process_id,
                               slot->method,
                               true,
                               "Kenshi session. Tallowbox applied this profile enable list and RE_Kenshi on/off to the "
                               "shared install before launch. Other mod folders on disk stay; saves are not isolated "
                               "yet."};
}

Result<KenshiLaunchResult> start_kenshi_session(const fs::path& installation_path, const std::string& profile_id,
                                                const std::string& profile_name, bool enable_re_kenshi,
                                                const fs::path& backups_dir, const fs::path& profiles_dir,
                                                std::shared_ptr<KenshiSession>& slot) {
    refresh_kenshi_session(slot);
    if (slot) {
        return command_error("SESSION_ACTIVE",
                             "Kenshi is already running from Tallowbox. Exit that session before launching again.");
    }
    if (!is_plain_file(game_executable(installation_path))) {
        return refuse_kenshi_folder(installation_path, kNotAKenshiFolder);
    }
    // Only Steam runs the Windows game here (under Proton); say so before the game folder changes.
    if (!appmanifest_path(installation_path, kKenshiSteamAppId)) {
        return command_error("LAUNCH_FAILED",
                             "This Kenshi folder is not in a Steam library, and kenshi_x64.exe is a Windows program "
                             "that Tallowbox cannot start by itself on Linux. Install Kenshi through Steam (it runs "
                             "under Proton), connect that folder, then try Play again.");
    }
    // Nor is anything changed on a machine without a Steam to start it with.
    auto steam = find_steam_client();
    if (!steam) return steam_missing_error(steam.error());
    auto preparation = apply_kenshi_profile_for_play(installation_path, backups_dir, profiles_dir, profile_id,
                                                     profile_name, enable_re_kenshi);
    if (!preparation) return std::move(preparation).error();

    std::vector<std::string> extra;
    if (!enable_re_kenshi) extra.emplace_back("--norekenshi");
    if (auto started = start_steam_client(*steam, kKenshiSteamAppId, extra); !started) {
        return after_the_switch(std::move(started).error());
    }

    auto game = platform::wait_for_process_named(kenshi_process_table(), kKenshiProcessName, kWaitLimit, kLookInterval);
    if (!game) {
        return after_the_switch(command_error("LAUNCH_FAILED", "Timed out waiting for kenshi_x64.exe after launch."));
    }
    slot = std::make_shared<KenshiSession>(KenshiSession{.profile_id = profile_id,
                                                         .profile_name = profile_name,
                                                         .process_id = game->pid,
                                                         .process_start_time = game->start_time,
                                                         .method = KenshiLaunchMethod::kSteam});
    return launch_result(*slot, steam->program, installation_path, enable_re_kenshi, std::move(preparation).value());
}

Result<KenshiLaunchResult> launch_kenshi(KenshiSessionSlot& session_slot, const std::filesystem::path& backups_dir,
                                         const std::filesystem::path& profiles_dir,
                                         const std::string& installation_path, const std::string& profile_id,
                                         const std::string& profile_name, bool enable_re_kenshi) {
    return with_session_slot(session_slot, [&](std::shared_ptr<KenshiSession>& slot) {
        return start_kenshi_session(installation_path, profile_id, profile_name, enable_re_kenshi, backups_dir,
                                    profiles_dir, slot);
    });
}

Result<KenshiSessionStatus> kenshi_session_status(KenshiSessionSlot& session_slot) {
    return with_session_slot(session_slot, [](std::shared_ptr<KenshiSession>& slot) {
        return Result<KenshiSessionStatus>(describe_kenshi_session(slot));
    });
}

}  // namespace tallowbox::kenshi
