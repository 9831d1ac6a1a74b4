#pragma once
// A process list a test fills by hand.

#include <cstdint>
#include <functional>
#include <mutex>

#include "platform/process_list.h"

namespace tallowbox::testing {

// The processes a test sets. `before_snapshot` runs ahead of every snapshot with the number of
// snapshots already taken, so a test can make a process appear or end during a wait; set it
// before the list is used.
class FakeProcessList final : public platform::ProcessList {
public:
    void set(platform::ProcessSnapshot snapshot);
    void add(platform::ProcessEntry process);
    void remove(std::uint32_t pid);
    int snapshots_taken() const;
    std::function<void(int taken)> before_snapshot;
    platform::ProcessSnapshot snapshot() const override;

private:
    mutable std::mutex mutex_;
    platform::ProcessSnapshot current_;
    mutable int taken_ = 0;
};

}  // namespace tallowbox::testing
