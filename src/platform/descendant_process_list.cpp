#include "platform/descendant_process_list.h"

#include <unordered_map>

namespace tallowbox::platform {

ProcessSnapshot descendants_of(ProcessSnapshot snapshot, std::uint32_t root) {
    std::unordered_map<std::uint32_t, std::uint32_t> parent_of;
    for (const auto& process : snapshot.processes) parent_of.emplace(process.pid, process.parent_pid);
    // A walk up stops at the root, at a process without a known parent, or after as many steps
    // as there are processes: a list read while processes came and went can hold a loop.
    auto descends = [&](const ProcessEntry& process) {
        std::uint32_t at = process.parent_pid;
        for (std::size_t steps = 0; steps <= parent_of.size(); ++steps) {
            if (at == root) return true;
            auto parent = parent_of.find(at);
            if (parent == parent_of.end()) return false;
            at = parent->second;
        }
        return false;
    };
    std::erase_if(snapshot.processes,
                  [&](const ProcessEntry& process) { return process.pid == root || !descends(process); });
    return snapshot;
}

}  // namespace tallowbox::platform
