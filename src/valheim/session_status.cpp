#include "valheim/session_status.h"

namespace tallowbox::valheim {

// Only a launch records a session in the slot, and no launch path exists yet, so an empty slot
// is the whole story: nothing runs. The launch fills in the process check and the profile id.
ValheimSessionStatus describe_valheim_session(std::shared_ptr<ValheimSession>& slot) {
    return ValheimSessionStatus{static_cast<bool>(slot), std::nullopt};
}

}  // namespace tallowbox::valheim
