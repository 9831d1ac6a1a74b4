/*
 * Sorts error codes into three kinds and keeps one process-wide table of armed faults for file
 * steps to consult. A ScopedFsFault adds its entry when built and takes it out when destroyed;
 * injected_fs_error looks for a match, which canonical_path returns before touching the disk. One
 * mutex guards the list of faults, while an atomic flag lets a step return without locking when
 * nothing is armed or watched.
 */
#include "core/files/fs_error.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace tallowbox {
namespace {

struct ArmedFault {
    int id;
    FsStep step;
    std::filesystem::path scope;
    std::errc error;
    int passes;  // matching steps still let through
};

struct FaultTable {
    std::mutex mutex;
    std::vector<ArmedFault> faults;
    std::atomic<FsStepWatch> watch{nullptr};
    std::atomic<bool> any{false};  // a fault armed or a watch set
    int next_id = 0;
};

FaultTable& table() {
    static FaultTable instance;
    return instance;
}

// Compares whole components, so scope /a/b covers /a/b/c but not /a/bc. Nothing is resolved: a
// path spelled through a link does not match the link's target.
bool is_within(const std::filesystem::path& path, const std::filesystem::path& scope) {
    if (scope.empty()) return true;
    auto p = path.begin();
    for (auto s = scope.begin(); s != scope.end(); ++s, ++p) {
        if (s->empty()) continue;  // a trailing separator
        if (p == path.end() || *p != *s) return false;
    }
    return true;
}

}  // namespace

FsErrorKind classify_fs_error(const std::error_code& error) {
    if (error == std::errc::no_such_file_or_directory) return FsErrorKind::kNotFound;
    if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted) {
        return FsErrorKind::kPermissionDenied;
    }
    return FsErrorKind::kOther;
}

std::error_code injected_fs_error(FsStep step, const std::filesystem::path& path) {
    auto& t = table();
    if (!t.any.load(std::memory_order_acquire)) return {};
    // Runs before the lock is taken, so a watch may itself arm a fault or change the watch without
    // deadlock.
    if (auto watch = t.watch.load(std::memory_order_acquire)) watch(step, path);
    std::lock_guard lock(t.mutex);
    for (auto& fault : t.faults) {
        if (fault.step != step || !is_within(path, fault.scope)) continue;
        // With passes 2, two matching steps count it down to 0; the third fails, and so does each
        // later one.
        if (fault.passes == 0) return std::make_error_code(fault.error);
        --fault.passes;
    }
    return {};
}

ScopedFsFault::ScopedFsFault(FsStep step, std::filesystem::path scope, std::errc error, int passes) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    id_ = t.next_id++;
    t.faults.push_back({id_, step, std::move(scope), error, passes});
    t.any.store(true, std::memory_order_release);
}

ScopedFsFault::~ScopedFsFault() {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    // By id, since two live faults may share step and scope.
    std::erase_if(t.faults, [&](const ArmedFault& f) { return f.id == id_; });
    t.any.store(!t.faults.empty() || t.watch.load() != nullptr, std::memory_order_release);
}

void watch_fs_steps(FsStepWatch watch) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    t.watch.store(watch, std::memory_order_release);
    t.any.store(!t.faults.empty() || watch != nullptr, std::memory_order_release);
}

Result<std::filesystem::path, std::error_code> canonical_path(const std::filesystem::path& path) {
    if (auto injected = injected_fs_error(FsStep::kOpen, path)) return fail(injected);
    std::error_code error;
    auto canonical = std::filesystem::canonical(path, error);
    if (error) return fail(error);
    return canonical;
}

}  // namespace tallowbox
