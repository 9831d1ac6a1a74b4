/*
 * Opens a profile's plugin folder in the system's file manager, creating the profile's folders
 * first and passing on that step's error unchanged.
 */
#include "valheim/profiles/profile_actions.h"

#include "core/logging.h"
#include "valheim/valheim_log.h"
#include "platform/opener.h"
#include "valheim/profiles/profile_workspace.h"

namespace tallowbox::valheim {

Result<void> open_valheim_profile_folder(const std::filesystem::path& profiles_dir, const std::string& profile_id) {
    auto workspace = ensure_profile_bepinex_dirs(profiles_dir, profile_id);
    if (!workspace) return std::move(workspace).error();
    if (auto opened = platform::opener().open_folder(*workspace / "BepInEx" / "plugins"); !opened) {
        // The opener's own text goes to the log, while the caller gets a fixed message.
        log::warn(kValheimLog, "The system opener failed: " + opened.error());
        return command_error("OPEN_FOLDER", "Tallowbox could not open this profile mods folder.");
    }
    return {};
}

}  // namespace tallowbox::valheim
