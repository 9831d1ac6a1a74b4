#include "kenshi/session/kenshi_session.h"

#include <chrono>
#include <string_view>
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

// A launch that fails once the game folder holds the profile leaves it so (the game may still be
// starting, and pulling its files from under it is worse), and says so.
CommandError after_the_switch(CommandError error) {
    error.message += " Kenshi's load order and RE_Kenshi setting are now this profile's.";
    return error;
}

// Takes the launch's mark out of the slot when the wait ends without putting the game's session in
// its place, also when the wait throws: no later Play is then refused for a launch long over.
struct MarkTakenAway {
    KenshiSessionSlot& session_slot;
    const std::shared_ptr<KenshiSession>& mark;
    ~MarkTakenAway() {
        auto slot = session_slot.lock();
        if (slot && **slot == mark) (**slot).reset();
    }
};

constexpr std::string_view kRunningExplanation =
    "Kenshi session. Tallowbox applied this profile enable list and RE_Kenshi on/off to the shared install before "
    "launch. Other mod folders on disk stay; saves are not isolated yet.";
constexpr std::string_view kLaunchingExplanation =
    "Kenshi is starting. Tallowbox applied this profile enable list and RE_Kenshi on/off to the shared install and "
    "waits for kenshi_x64.exe to appear.";

}  // namespace

platform::ProcessTable& kenshi_process_table() {
    static platform::ProcessTable table;
    return table;
}

void refresh_kenshi_session(std::shared_ptr<KenshiSession>& slot) {
    if (!slot || !slot->game) return;
    if (!kenshi_process_table().is_running(*slot->game, kKenshiProcessName)) slot.reset();
}

KenshiSessionStatus describe_kenshi_session(std::shared_ptr<KenshiSession>& slot) {
    refresh_kenshi_session(slot);
    if (!slot) return KenshiSessionStatus{};
    const bool running = slot->game.has_value();
    return KenshiSessionStatus{
        .running = running,
        .profile_id = slot->profile_id,
        .profile_name = slot->profile_name,
        .process_id = running ? std::optional(slot->game->pid) : std::nullopt,
        .method = slot->method,
        .shared_install = true,
        .explanation = std::string(running ? kRunningExplanation : kLaunchingExplanation),
        .launching = !running,
    };
}

Result<KenshiLaunchUnderWay> start_kenshi_session(const fs::path& installation_path, const std::string& profile_id,
                                                  const std::string& profile_name, bool enable_re_kenshi,
                                                  const fs::path& backups_dir, const fs::path& profiles_dir,
                                                  std::shared_ptr<KenshiSession>& slot) {
    refresh_kenshi_session(slot);
    if (slot && slot->game) {
        return command_error("SESSION_ACTIVE",
                             "Kenshi is already running from Tallowbox. Exit that session before launching again.");
    }
    // Its game folder holds that launch's profile, and the game may be reading it.
    if (slot) {
        return command_error("SESSION_ACTIVE",
                             "Tallowbox is already starting Kenshi. Wait until the game runs or that launch gives up, "
                             "then try again.");
    }
    // A game this run did not start (from Steam, or before Tallowbox restarted) reads the files Play
    // would switch under it, and would then be taken for this profile's.
    if (kenshi_process_table().find_first_named(kKenshiProcessName)) {
        return command_error("SESSION_ACTIVE",
                             "Kenshi is already running, started outside Tallowbox or before Tallowbox was restarted. "
                             "Close the game first, then try Play again.");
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
    slot = std::make_shared<KenshiSession>(KenshiSession{.profile_id = profile_id,
                                                         .profile_name = profile_name,
                                                         .game = std::nullopt,
                                                         .method = KenshiLaunchMethod::kSteam});
    auto& prepared = *preparation;
    return KenshiLaunchUnderWay{
        slot, KenshiLaunchResult{profile_id, profile_name, 0, display_path(steam->program), KenshiLaunchMethod::kSteam,
                                 true, display_path(installation_path), enable_re_kenshi,
                                 std::move(prepared.backup_path), prepared.mods_cfg_seeded, prepared.mods_cfg_applied,
                                 std::move(prepared.profile_mods_cfg_path), std::move(prepared.previous_profile_id),
                                 std::move(prepared.previous_profile_name), prepared.switched_from_other_profile}};
}

Result<KenshiLaunchUnderWay> start_kenshi_launch(KenshiSessionSlot& session_slot, const fs::path& backups_dir,
                                                 const fs::path& profiles_dir, const std::string& installation_path,
                                                 const std::string& profile_id, const std::string& profile_name,
                                                 bool enable_re_kenshi) {
    return with_session_slot(session_slot, [&](std::shared_ptr<KenshiSession>& slot) {
        return start_kenshi_session(installation_path, profile_id, profile_name, enable_re_kenshi, backups_dir,
                                    profiles_dir, slot);
    });
}

Result<KenshiLaunchResult> wait_for_kenshi_game(KenshiSessionSlot& session_slot, KenshiLaunchUnderWay launch) {
    const MarkTakenAway unless_replaced{session_slot, launch.mark};
    // No game ran when the launch began, so the first to appear is the one Steam started.
    auto game = platform::wait_for_process_named(kenshi_process_table(), kKenshiProcessName, kWaitLimit, kLookInterval);
    if (!game) {
        return after_the_switch(command_error("LAUNCH_FAILED", "Timed out waiting for kenshi_x64.exe after launch."));
    }
    return with_session_slot(session_slot, [&](std::shared_ptr<KenshiSession>& slot) -> Result<KenshiLaunchResult> {
        auto session = *launch.mark;
        session.game = *game;
        slot = std::make_shared<KenshiSession>(std::move(session));
        launch.result.process_id = game->pid;
        return std::move(launch.result);
    });
}

Result<KenshiLaunchResult> launch_kenshi(KenshiSessionSlot& session_slot, const std::filesystem::path& backups_dir,
                                         const std::filesystem::path& profiles_dir,
                                         const std::string& installation_path, const std::string& profile_id,
                                         const std::string& profile_name, bool enable_re_kenshi) {
    auto launch = start_kenshi_launch(session_slot, backups_dir, profiles_dir, installation_path, profile_id,
                                      profile_name, enable_re_kenshi);
    if (!launch) return std::move(launch).error();
    return wait_for_kenshi_game(session_slot, std::move(launch).value());
}

Result<KenshiSessionStatus> kenshi_session_status(KenshiSessionSlot& session_slot) {
    return with_session_slot(session_slot, [](std::shared_ptr<KenshiSession>& slot) {
        return Result<KenshiSessionStatus>(describe_kenshi_session(slot));
    });
}

}  // namespace tallowbox::kenshi
