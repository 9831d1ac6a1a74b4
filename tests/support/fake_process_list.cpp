/*
 * Keeps a process list under a mutex; snapshot counts the call, runs the test's hook, then copies
 * the list, so changes made by the hook show in that snapshot.
 */
#include "support/fake_process_list.h"

namespace tallowbox::testing {

void FakeProcessList::set(platform::ProcessSnapshot snapshot) {
    std::lock_guard lock(mutex_);
    current_ = std::move(snapshot);
}

void FakeProcessList::add(platform::ProcessEntry process) {
    std::lock_guard lock(mutex_);
    current_.processes.push_back(std::move(process));
}

void FakeProcessList::remove(std::uint32_t pid) {
    std::lock_guard lock(mutex_);
    std::erase_if(current_.processes, [pid](const platform::ProcessEntry& entry) { return entry.pid == pid; });
}

int FakeProcessList::snapshots_taken() const {
    std::lock_guard lock(mutex_);
    return taken_;
}

platform::ProcessSnapshot FakeProcessList::snapshot() const {
    int taken = 0;
    {
        // The lock ends before the hook runs, since a hook calling add or remove would otherwise
        // deadlock.
        std::lock_guard lock(mutex_);
        taken = taken_++;
    }
    if (before_snapshot) before_snapshot(taken);
    std::lock_guard lock(mutex_);
    return current_;
}

}  // namespace tallowbox::testing
