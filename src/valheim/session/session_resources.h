#pragma once
// The CPU and memory use of the live session's game processes, with totals, for the page's
// resource meters: every valheim.exe, and the recorded process whatever its name.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/result.h"
#include "valheim/valheim_storage.h"
#include "json/codec.h"

namespace tallowbox::valheim {

struct SessionProcessUsage {
    std::uint32_t process_id = 0;
    std::string name;
    float cpu_percent = 0;
    std::uint64_t memory_bytes = 0;
    bool operator==(const SessionProcessUsage&) const = default;
};

struct ValheimSessionResources {
    bool running = false;
    std::uint64_t process_count = 0;
    float cpu_percent = 0;
    std::uint64_t memory_bytes = 0;
    std::vector<SessionProcessUsage> processes;
    bool operator==(const ValheimSessionResources&) const = default;
};

constexpr auto json_record(json::Is<SessionProcessUsage>) {
    using U = SessionProcessUsage;
    return json::record<U>("SessionProcessUsage", json::UnknownKeys::Ignore, json::field("processId", &U::process_id),
                           json::field("name", &U::name), json::field("cpuPercent", &U::cpu_percent),
                           json::field("memoryBytes", &U::memory_bytes));
}

constexpr auto json_record(json::Is<ValheimSessionResources>) {
    using R = ValheimSessionResources;
    return json::record<R>("ValheimSessionResources", json::UnknownKeys::Ignore, json::field("running", &R::running),
                           json::field("processCount", &R::process_count), json::field("cpuPercent", &R::cpu_percent),
                           json::field("memoryBytes", &R::memory_bytes), json::field("processes", &R::processes));
}

// The caller holds the session slot, then the sampler; a session whose game has ended is
// forgotten.
ValheimSessionResources sample_valheim_session_usage(std::shared_ptr<ValheimSession>& slot,
                                                     ProcessUsageSampler& sampler);

// The command: SESSION_LOCK when the slot or the sampler is poisoned.
Result<ValheimSessionResources> valheim_session_resources(ValheimSessionSlot& session_slot,
                                                          ProcessUsageSlot& usage_slot);

}  // namespace tallowbox::valheim
