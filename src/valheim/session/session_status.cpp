/*
 * Builds a status report from the session record and the current text of its BepInEx log. Both
 * commands lock the session slot and go through describe_valheim_session, so either of them can
 * empty the slot when the game has ended. Nothing derived from the log is stored: plugin lists and
 * the chainloader flag are worked out again at each call.
 */
#include "valheim/session/session_status.h"

#include "core/command_error.h"
#include "core/display_path.h"
#include "core/session_slot.h"
#include "valheim/session/bepinex_log.h"
#include "valheim/session/valheim_process.h"
#include "valheim/session/valheim_session.h"

namespace tallowbox::valheim {
namespace {

ValheimSessionStatus no_session() {
    ValheimSessionStatus status;
    status.explanation = "No Valheim session is open.";
    return status;
}

// The mode is tested first, so a vanilla launch gets its own text whatever the log says. A modded
// launch is explained only until the chainloader has finished; after that there is no explanation.
std::optional<std::string> explanation_for(ValheimLaunchMode mode, bool chainloader_done) {
    if (mode == ValheimLaunchMode::kVanilla) return "Vanilla Valheim is running. Doorstop is disabled for this launch.";
    if (chainloader_done) return std::nullopt;
    return "Waiting for BepInEx LogOutput.log from this profile launch.";
}

}  // namespace

ValheimSessionStatus describe_valheim_session(std::shared_ptr<ValheimSession>& slot) {
    if (!slot) return no_session();
    if (!is_valheim_process_alive(*slot)) {
        slot.reset();
        return no_session();
    }
    const ValheimSession& session = *slot;
    // One reading serves both the chainloader flag and the plugin list, so the two describe the
    // same state of a log the game may still be writing.
    std::string log = read_session_log_text(session.log_path);
    ValheimSessionStatus status;
    status.running = true;
    status.profile_id = session.profile_id;
    status.mode = session.mode;
    status.process_id = session.process_id;
    status.profile_name = session.profile_name;
    status.log_path = display_path(session.log_path);
    status.output_log_path = display_path(session.output_log_path);
    status.chainloader_complete = chainloader_complete(log);
    status.loaded_plugins = loaded_plugins_from_log(log);
    status.expected_plugins = session.expected_plugins;
    // Must follow the assignment of loaded_plugins, which it compares with the plugins recorded at
    // launch.
    status.missing_plugins = find_missing_plugins(session.expected_plugins, status.loaded_plugins);
    status.game_bepinex_present = session.game_bepinex_present;
    status.explanation = explanation_for(session.mode, status.chainloader_complete);
    return status;
}

Result<ValheimSessionStatus> valheim_session_status(ValheimSessionSlot& session_slot) {
    return with_session_slot(session_slot, [](std::shared_ptr<ValheimSession>& slot) {
        return Result<ValheimSessionStatus>(describe_valheim_session(slot));
    });
}

Result<bool> valheim_session_live(ValheimSessionSlot& session_slot, const std::string& profile_id) {
    return with_session_slot(session_slot, [&](std::shared_ptr<ValheimSession>& slot) {
        auto status = describe_valheim_session(slot);
        // Both conditions are needed: a live session of another profile answers false, as does an
        // empty slot, whose status has no profile id to match.
        return Result<bool>(status.running && status.profile_id == profile_id);
    });
}

}  // namespace tallowbox::valheim
