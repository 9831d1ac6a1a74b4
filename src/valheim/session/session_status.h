#pragma once
// How the live Valheim session is doing: whether its game process still runs, which plugins
// BepInEx has loaded so far, whether its chainloader finished, which plugins of the launched pack
// are missing. Every look that finds the recorded process gone forgets the session. On top of it,
// the guard with which profile work refuses to touch the files of a profile whose game runs.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "valheim/valheim_storage.h"
#include "json/codec.h"
#include "valheim/session/valheim_session.h"

namespace tallowbox::valheim {

struct ValheimSessionStatus {
    bool running = false;
    std::optional<std::string> profile_id;
    std::optional<ValheimLaunchMode> mode;
    std::optional<std::uint32_t> process_id;
    std::optional<std::string> profile_name;
    std::optional<std::string> log_path;  // display texts of paths
    std::optional<std::string> output_log_path;
    bool chainloader_complete = false;
    std::vector<std::string> loaded_plugins;
    std::vector<std::string> expected_plugins;
    std::vector<std::string> missing_plugins;
    bool game_bepinex_present = false;
    std::optional<std::string> explanation;
    bool operator==(const ValheimSessionStatus&) const = default;
};

constexpr auto json_record(json::Is<ValheimSessionStatus>) {
    using S = ValheimSessionStatus;
    return json::record<S>(
        "ValheimSessionStatus", json::UnknownKeys::Ignore, json::field("running", &S::running),
        json::field("profileId", &S::profile_id), json::field("mode", &S::mode),
        json::field("processId", &S::process_id), json::field("profileName", &S::profile_name),
        json::field("logPath", &S::log_path), json::field("outputLogPath", &S::output_log_path),
        json::field("chainloaderComplete", &S::chainloader_complete), json::field("loadedPlugins", &S::loaded_plugins),
        json::field("expectedPlugins", &S::expected_plugins), json::field("missingPlugins", &S::missing_plugins),
        json::field("gameBepinexPresent", &S::game_bepinex_present), json::field("explanation", &S::explanation));
}

// Describes the slot's session; the caller holds the Valheim session slot and
// passes its content, which is emptied when the recorded game process has ended.
ValheimSessionStatus describe_valheim_session(std::shared_ptr<ValheimSession>& slot);

// The command: SESSION_LOCK when the slot is poisoned.
Result<ValheimSessionStatus> valheim_session_status(ValheimSessionSlot& session_slot);

// Whether a live session of this very profile runs: configuration writers ask before touching
// its files. A session of another profile blocks nothing. Takes the session slot for the answer
// only; SESSION_LOCK when the slot is poisoned.
Result<bool> valheim_session_live(ValheimSessionSlot& session_slot, const std::string& profile_id);

}  // namespace tallowbox::valheim
