/*
 * Adds up processor and memory use over the live session's game processes, after checking that the
 * recorded game still runs and refreshing the shared sampler. The refresh comes after that check,
 * so calls without a live session neither list the system's processes nor alter the kept
 * measurements.
 */
#include "valheim/session/session_resources.h"

#include "core/command_error.h"
#include "core/session_slot.h"
#include "core/text/unicode.h"
#include "valheim/session/process_usage_sampler.h"
#include "valheim/session/valheim_process.h"
#include "valheim/session/valheim_session.h"

namespace tallowbox::valheim {

ValheimSessionResources sample_valheim_session_usage(std::shared_ptr<ValheimSession>& slot,
                                                     ProcessUsageSampler& sampler) {
    if (!slot) return {};
    if (!is_valheim_process_alive(*slot)) {
        slot.reset();
        return {};
    }
    sampler.refresh();
    ValheimSessionResources resources;
    resources.running = true;
    for (const auto& process : sampler.processes()) {
        // Suppose the recorded pid is 4120: that process counts under any name, and another pid
        // named "Valheim.EXE" counts too. Two matches at 60 and 70 percent give a total of 130.
        if (process.pid != slot->process_id && !equals_ignoring_ascii_case(process.name, "valheim.exe")) continue;
        resources.processes.push_back({process.pid, process.name, process.cpu_percent, process.memory_bytes});
        resources.cpu_percent += process.cpu_percent;
        resources.memory_bytes += process.memory_bytes;
    }
    resources.process_count = resources.processes.size();
    return resources;
}

Result<ValheimSessionResources> valheim_session_resources(ValheimSessionSlot& session_slot,
                                                          ProcessUsageSlot& usage_slot) {
    constexpr ErrorText kSamplerPoisoned{"SESSION_LOCK", "Process usage is unavailable."};
    // The session lock is taken first and the sampler lock inside it; code that needs both must
    // keep this order, or two threads could block each other.
    return with_session_slot(session_slot, [&](std::shared_ptr<ValheimSession>& slot) {
        return with_lock(usage_slot, kSamplerPoisoned, [&](std::shared_ptr<ProcessUsageSampler>& sampler) {
            // The first call creates the sampler in the slot, where it stays for later calls to
            // compare against.
            if (!sampler) sampler = std::make_shared<ProcessUsageSampler>();
            return Result<ValheimSessionResources>(sample_valheim_session_usage(slot, *sampler));
        });
    });
}

}  // namespace tallowbox::valheim
