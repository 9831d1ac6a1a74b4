#pragma once
// Every file step the program takes while a log is alive, in order, with its path and the thread
// that took it (core/files/fs_error.h's watch_fs_steps): what a test reads to tell the order of
// the writes, the waits for the disk, the renames and the removals of a change. One log at a time.

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "core/files/fs_error.h"

namespace tallowbox::testing {

struct FsStepEvent {
    FsStep step;
    std::filesystem::path path;
    std::thread::id thread;
    dev_t drive = 0;  // the device `path` (or the nearest folder above it that stands) was on then
};

// One rename, exchange included: each asks about the new name first, then the old, on its thread.
struct RenameEvent {
    std::size_t at;  // the index of its first step
    std::filesystem::path to;
    std::filesystem::path from;
};

class FsStepLog {
public:
    FsStepLog();
    ~FsStepLog();
    FsStepLog(const FsStepLog&) = delete;
    FsStepLog& operator=(const FsStepLog&) = delete;

    std::vector<FsStepEvent> events() const;
    // The renames among the events, in order.
    std::vector<RenameEvent> renames() const;

private:
    static void record(FsStep step, const std::filesystem::path& path);

    mutable std::mutex mutex_;
    std::vector<FsStepEvent> events_;
};

// The device that `path`, or the nearest folder above it that stands, is on.
dev_t drive_of(const std::filesystem::path& path);

}  // namespace tallowbox::testing
