#pragma once
// What profile work needs to know of the live Valheim session: whether one runs, and for which
// profile. The caller holds the Valheim session slot of AppStorage locked while asking.

#include <memory>
#include <optional>
#include <string>

#include "core/storage.h"

namespace tallowbox::valheim {

struct ValheimSessionStatus {
    bool running = false;
    std::optional<std::string> profile_id;
};

ValheimSessionStatus describe_valheim_session(std::shared_ptr<ValheimSession>& slot);

}  // namespace tallowbox::valheim
