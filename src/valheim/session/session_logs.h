#pragma once
// The two logs of the live session for the page's session views, returned whole on every call:
// BepInEx's LogOutput.log and the launch log session-output.log of the profile workspace.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "valheim/valheim_storage.h"
#include "json/codec.h"

namespace tallowbox::valheim {

struct SessionLogSource {
    std::string id;  // "bepinex" or "launch"
    std::string display_name;
    std::optional<std::string> path;
    std::string text;
    bool available = false;  // the file is there now
    bool operator==(const SessionLogSource&) const = default;
};

struct ValheimSessionLog {
    std::optional<std::string> profile_id;
    std::optional<std::string> profile_name;
    bool running = false;
    std::vector<SessionLogSource> sources;
    bool operator==(const ValheimSessionLog&) const = default;
};

constexpr auto json_record(json::Is<SessionLogSource>) {
    using S = SessionLogSource;
    return json::record<S>("SessionLogSource", json::UnknownKeys::Ignore, json::field("id", &S::id),
                           json::field("displayName", &S::display_name), json::field("path", &S::path),
                           json::field("text", &S::text), json::field("available", &S::available));
}

constexpr auto json_record(json::Is<ValheimSessionLog>) {
    using L = ValheimSessionLog;
    return json::record<L>("ValheimSessionLog", json::UnknownKeys::Ignore, json::field("profileId", &L::profile_id),
                           json::field("profileName", &L::profile_name), json::field("running", &L::running),
                           json::field("sources", &L::sources));
}

// The caller holds the session slot; a session whose game has ended is forgotten.
ValheimSessionLog collect_valheim_session_logs(std::shared_ptr<ValheimSession>& slot);

// The command: SESSION_LOCK when the slot is poisoned.
Result<ValheimSessionLog> valheim_session_log(ValheimSessionSlot& session_slot);

}  // namespace tallowbox::valheim
