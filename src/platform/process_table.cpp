/*
 * Each look takes a new snapshot through process_list() and searches it under the table's mutex,
 * so threads sharing a table take turns. The id and start time from find_first_named are what
 * is_running later compares, and the wait repeats the first of these, timed by clock().
 */
#include "platform/process_table.h"

#include "core/text/unicode.h"
#include "platform/services.h"

namespace tallowbox::platform {

std::optional<FoundProcess> ProcessTable::find_first_named(std::string_view name) {
    std::lock_guard lock(mutex_);
    snapshot_ = process_list().snapshot();
    for (const auto& process : snapshot_.processes) {
        if (equals_ignoring_ascii_case(process.name, name)) return FoundProcess{process.pid, process.start_time};
    }
    return std::nullopt;
}

bool ProcessTable::is_running(const FoundProcess& found, std::string_view name) {
    std::lock_guard lock(mutex_);
    snapshot_ = process_list().snapshot();
    for (const auto& process : snapshot_.processes) {
        if (process.pid == found.pid) {
            // The first entry with this id decides: another start time means the id was reused, so
            // the process found earlier has ended.
            return process.start_time == found.start_time && equals_ignoring_ascii_case(process.name, name);
        }
    }
    return false;
}

std::optional<FoundProcess> wait_for_process_named(ProcessTable& table, std::string_view name,
                                                   std::chrono::seconds limit, std::chrono::milliseconds interval) {
    const auto start = clock().steady_now();
    // Elapsed time is cut to whole seconds: with a limit of 2 s, a look at 1.9 s still happens and
    // one at 2.0 s does not.
    while (std::chrono::duration_cast<std::chrono::seconds>(clock().steady_now() - start) < limit) {
        if (auto found = table.find_first_named(name)) return found;
        clock().sleep_for(interval);
    }
    return std::nullopt;
}

}  // namespace tallowbox::platform
