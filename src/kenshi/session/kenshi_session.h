#pragma once
// The one live Kenshi session of the application: Play applies the profile to the shared game
// folder, starts Kenshi through Steam, waits for kenshi_x64.exe and remembers that process. A
// folder outside a Steam library, a machine without Steam, or a Kenshi already running that no Play
// of this run started, is refused before anything changes: kenshi_x64.exe is a Windows program,
// which only Steam (under Proton) runs here, and a running game reads the files Play would switch.
// A launch that fails once the game folder holds the profile (Steam would not start, no game in
// time) leaves it so, and its answer says so. The wait for the game holds nothing other commands
// need: the session slot holds the launch's mark meanwhile, so the status says a launch is under
// way and another Play is refused. Nothing watches the game afterwards; the next look that finds
// the process gone empties the slot.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "json/codec.h"
#include "kenshi/kenshi_storage.h"
#include "platform/process_table.h"

namespace tallowbox {

// The slot's name for the dispatcher: the commands whose bodies take it run one after another.
inline constexpr std::string_view kKenshiSessionSlot = "kenshi_session_slot";

enum class KenshiLaunchMethod { kSteam, kDirect };
constexpr std::array<std::string_view, 2> json_wire_names(json::Is<KenshiLaunchMethod>) { return {"steam", "direct"}; }

// Kept in KenshiStorage::session_slot.
struct KenshiSession {
    std::string profile_id;
    std::string profile_name;
    // The game's process as the launch found it (its start time tells it from a later process
    // given the same id, even one of the same name); nothing while the launch still waits for it.
    std::optional<platform::FoundProcess> game;
    KenshiLaunchMethod method = KenshiLaunchMethod::kDirect;
};

}  // namespace tallowbox

namespace tallowbox::kenshi {

inline constexpr std::string_view kKenshiProcessName = "kenshi_x64.exe";

struct KenshiLaunchResult {
    std::string profile_id;
    std::string profile_name;
    std::uint32_t process_id = 0;
    std::string executable;  // display path of the program started
    KenshiLaunchMethod method = KenshiLaunchMethod::kDirect;
    bool shared_install = true;
    std::string installation_path;  // display path
    bool re_kenshi_enabled = false;
    std::optional<std::string> backup_path;
    bool mods_cfg_seeded = false;
    bool mods_cfg_applied = false;
    std::optional<std::string> profile_mods_cfg_path;
    std::optional<std::string> previous_profile_id;
    std::optional<std::string> previous_profile_name;
    bool switched_from_other_profile = false;
    bool operator==(const KenshiLaunchResult&) const = default;
};

constexpr auto json_record(json::Is<KenshiLaunchResult>) {
    using json::field;
    using R = KenshiLaunchResult;
    return json::record<R>(
        "KenshiLaunchResult", json::UnknownKeys::Ignore, field("profileId", &R::profile_id),
        field("profileName", &R::profile_name), field("processId", &R::process_id), field("executable", &R::executable),
        field("method", &R::method), field("sharedInstall", &R::shared_install),
        field("installationPath", &R::installation_path), field("reKenshiEnabled", &R::re_kenshi_enabled),
        field("backupPath", &R::backup_path), field("modsCfgSeeded", &R::mods_cfg_seeded),
        field("modsCfgApplied", &R::mods_cfg_applied), field("profileModsCfgPath", &R::profile_mods_cfg_path),
        field("previousProfileId", &R::previous_profile_id), field("previousProfileName", &R::previous_profile_name),
        field("switchedFromOtherProfile", &R::switched_from_other_profile));
}

struct KenshiSessionStatus {
    bool running = false;
    std::optional<std::string> profile_id;
    std::optional<std::string> profile_name;
    std::optional<std::uint32_t> process_id;
    std::optional<KenshiLaunchMethod> method;
    bool shared_install = true;
    std::optional<std::string> explanation;
    // A Play has switched the game folder to the profile named here and waits for the game to
    // appear (`running` false, no process id yet).
    bool launching = false;
    bool operator==(const KenshiSessionStatus&) const = default;
};

constexpr auto json_record(json::Is<KenshiSessionStatus>) {
    using json::field;
    using R = KenshiSessionStatus;
    return json::record<R>("KenshiSessionStatus", json::UnknownKeys::Ignore, field("running", &R::running),
                           field("profileId", &R::profile_id), field("profileName", &R::profile_name),
                           field("processId", &R::process_id), field("method", &R::method),
                           field("sharedInstall", &R::shared_install), field("explanation", &R::explanation),
                           field("launching", &R::launching));
}

// The program-wide table of running processes the Kenshi session is checked against.
platform::ProcessTable& kenshi_process_table();

// A Play whose game folder holds the profile and whose Steam was asked to start the game: its mark
// (a session without a game) stands in the session slot until the wait for the game ends.
struct KenshiLaunchUnderWay {
    std::shared_ptr<KenshiSession> mark;
    KenshiLaunchResult result;  // all but the game's process id
};

// With the slot locked by the caller: every check, the switch of the game folder and Steam's start;
// leaves the launch's mark in the slot.
Result<KenshiLaunchUnderWay> start_kenshi_session(const std::filesystem::path& installation_path,
                                                  const std::string& profile_id, const std::string& profile_name,
                                                  bool enable_re_kenshi, const std::filesystem::path& backups_dir,
                                                  const std::filesystem::path& profiles_dir,
                                                  std::shared_ptr<KenshiSession>& slot);

// Empties the slot when its process is gone or the id now belongs to another process; a launch's
// mark stays.
void refresh_kenshi_session(std::shared_ptr<KenshiSession>& slot);

KenshiSessionStatus describe_kenshi_session(std::shared_ptr<KenshiSession>& slot);

// Play in two parts. The first takes the session slot for start_kenshi_session (SESSION_LOCK when
// it is poisoned); the second holds it only to put the game's session, or nothing, in the mark's
// place once the wait for the game ends.
Result<KenshiLaunchUnderWay> start_kenshi_launch(KenshiSessionSlot& session_slot,
                                                 const std::filesystem::path& backups_dir,
                                                 const std::filesystem::path& profiles_dir,
                                                 const std::string& installation_path, const std::string& profile_id,
                                                 const std::string& profile_name, bool enable_re_kenshi);
Result<KenshiLaunchResult> wait_for_kenshi_game(KenshiSessionSlot& session_slot, KenshiLaunchUnderWay launch);

// The commands: Play, both parts one after the other, and the status; each takes the session slot.
Result<KenshiLaunchResult> launch_kenshi(KenshiSessionSlot& session_slot, const std::filesystem::path& backups_dir,
                                         const std::filesystem::path& profiles_dir,
                                         const std::string& installation_path, const std::string& profile_id,
                                         const std::string& profile_name, bool enable_re_kenshi);
Result<KenshiSessionStatus> kenshi_session_status(KenshiSessionSlot& session_slot);

}  // namespace tallowbox::kenshi
