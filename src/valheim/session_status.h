#pragma once
// What profile work needs to know of the live Valheim session: whether one runs, and for which
// profile. The caller holds the Valheim session slot of AppStorage locked while asking.

#include <memory>
#include <optional>
#include <string>

#include "core/result.h"
#include "core/storage.h"

namespace tallowbox::valheim {

struct ValheimSessionStatus {
    bool running = false;
    std::optional<std::string> profile_id;
};

ValheimSessionStatus describe_valheim_session(std::shared_ptr<ValheimSession>& slot);

// Whether a live session of this very profile runs: configuration writers ask before touching
// its files. A session of another profile blocks nothing. Takes the session slot for the answer
// only; SESSION_LOCK when the slot is poisoned.
Result<bool> valheim_session_live(AppStorage& storage, const std::string& profile_id);

}  // namespace tallowbox::valheim
