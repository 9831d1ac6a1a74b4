/*
 * Reads the live session's two log files afresh for each call and pairs each with a placeholder
 * text. The command locks the session slot and lets the collector first check that the game still
 * runs; only then are the files read, so the lock is held during the reading. Without a live game
 * the answer is a default log with running false and no sources.
 */
#include "valheim/session/session_logs.h"

#include "core/command_error.h"
#include "core/display_path.h"
#include "core/files/file_steps.h"
#include "core/session_slot.h"
#include "valheim/session/bepinex_log.h"
#include "valheim/session/valheim_process.h"
#include "valheim/session/valheim_session.h"

namespace tallowbox::valheim {
namespace {

// Shown in place of a log that is empty or cannot be read.
constexpr const char* kBepinexWaiting = "Waiting for BepInEx LogOutput.log from this profile launch.";
constexpr const char* kLaunchNotCaptured =
    "Doorstop target: Process stdout is not captured for Steam launches. Use the BepInEx console tab for mod load "
    "output.";

// A placeholder replaces only the text. The availability flag comes from a separate file check, so
// an existing but empty log is reported as available and still shows the placeholder.
SessionLogSource log_source(std::string id, std::string display_name, const std::filesystem::path& file,
                            const char* placeholder) {
    std::string text = read_session_log_text(file);
    return SessionLogSource{std::move(id), std::move(display_name), display_path(file),
                            text.empty() ? std::string(placeholder) : std::move(text), is_plain_file(file)};
}

}  // namespace

ValheimSessionLog collect_valheim_session_logs(std::shared_ptr<ValheimSession>& slot) {
    if (!slot) return {};
    if (!is_valheim_process_alive(*slot)) {
        slot.reset();
        return {};
    }
    // This reference points into the slot's object, so the slot must not be reset below this line.
    const ValheimSession& session = *slot;
    ValheimSessionLog log{session.profile_id, session.profile_name, true, {}};
    log.sources.push_back(log_source("bepinex", "BepInEx console", session.log_path, kBepinexWaiting));
    log.sources.push_back(log_source("launch", "Process output", session.output_log_path, kLaunchNotCaptured));
    return log;
}

Result<ValheimSessionLog> valheim_session_log(ValheimSessionSlot& session_slot) {
    return with_session_slot(session_slot, [](std::shared_ptr<ValheimSession>& slot) {
        return Result<ValheimSessionLog>(collect_valheim_session_logs(slot));
    });
}

}  // namespace tallowbox::valheim
