/*
 * Collects file steps through a static callback, which finds the live log by a global pointer; the
 * constructor therefore sets the pointer before it installs the callback. Steps from several
 * threads are appended under one lock, and renames are paired up later from a copy.
 */
#include "support/fs_step_log.h"

#include <sys/stat.h>

namespace tallowbox::testing {

namespace {

namespace fs = std::filesystem;

FsStepLog* active_log = nullptr;

}  // namespace

dev_t drive_of(const fs::path& path) {
    struct stat node {};
    for (fs::path at = path; !at.empty(); at = at.parent_path()) {
        if (::lstat(at.c_str(), &node) == 0) return node.st_dev;
        // A root is its own parent and would loop forever; a relative path shrinks to empty
        // instead.
        if (at == at.parent_path()) break;
    }
    return 0;
}

FsStepLog::FsStepLog() {
    active_log = this;
    watch_fs_steps(&FsStepLog::record);
}

FsStepLog::~FsStepLog() {
    watch_fs_steps(nullptr);
    active_log = nullptr;
}

void FsStepLog::record(FsStep step, const fs::path& path) {
    FsStepEvent event{step, path, std::this_thread::get_id(), drive_of(path)};
    std::lock_guard lock(active_log->mutex_);
    active_log->events_.push_back(std::move(event));
}

std::vector<FsStepEvent> FsStepLog::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

std::vector<RenameEvent> FsStepLog::renames() const {
    const auto all = events();
    std::vector<RenameEvent> renames;
    std::vector<bool> taken(all.size(), false);
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].step != FsStep::kRename || taken[i]) continue;
        for (std::size_t j = i + 1; j < all.size(); ++j) {
            // Other threads' steps may fall between a rename's two names: for A1 B1 A2 B2, A1
            // pairs with A2 and B1 with B2.
            if (all[j].step != FsStep::kRename || all[j].thread != all[i].thread) continue;
            taken[j] = true;
            renames.push_back({i, all[i].path, all[j].path});
            break;
        }
    }
    return renames;
}

}  // namespace tallowbox::testing
