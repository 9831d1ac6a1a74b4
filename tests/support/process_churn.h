#pragma once
// Short-lived processes, started and reaped one after another on a thread of their
// own, for tests of code that reads the process list while processes come and go. Each ends at
// once, so many vanish between a scan listing /proc and reading their files.

#include <sys/types.h>

#include <atomic>
#include <string>
#include <thread>

namespace tallowbox::testing {

class ProcessChurn {
public:
    // Starts `count` processes, one after another; the destructor waits for the rest.
    explicit ProcessChurn(int count);
    ~ProcessChurn();
    ProcessChurn(const ProcessChurn&) = delete;
    ProcessChurn& operator=(const ProcessChurn&) = delete;

    int ended() const { return ended_.load(); }
    bool done() const { return ended_.load() >= count_; }

private:
    int count_;
    std::atomic<int> ended_{0};
    std::thread thread_;
};

// A child process that names itself `name` (its comm) and waits until end_named_child; the
// answer comes once the name shows in /proc.
pid_t start_named_child(const std::string& name);
void end_named_child(pid_t pid);

}  // namespace tallowbox::testing
