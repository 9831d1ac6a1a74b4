#include "valheim/session_status.h"

#include "core/command_error.h"

namespace tallowbox::valheim {

// Only a launch records a session in the slot, and no launch path exists yet, so an empty slot
// is the whole story: nothing runs. The launch fills in the process check and the profile id.
ValheimSessionStatus describe_valheim_session(std::shared_ptr<ValheimSession>& slot) {
    return ValheimSessionStatus{static_cast<bool>(slot), std::nullopt};
}

Result<bool> valheim_session_live(AppStorage& storage, const std::string& profile_id) {
    auto slot = storage.valheim_session_slot.lock();
    if (!slot) return command_error("SESSION_LOCK", "Launch state is unavailable.");
    auto status = describe_valheim_session(**slot);
    return status.running && status.profile_id == profile_id;
}

}  // namespace tallowbox::valheim
