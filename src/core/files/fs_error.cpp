#include "core/files/fs_error.h"

#include <csignal>

#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

namespace tallowbox {
namespace {

struct ArmedFault {
    int id;
    std::optional<FsStep> step;  // none: a step of any kind
    std::filesystem::path scope;
    std::errc error;
    int passes;  // matching steps still let through
    bool kill;   // the process is killed there instead of the step failing
};

struct FaultTable {
    std::mutex mutex;
    std::vector<ArmedFault> faults;
    std::atomic<bool> any{false};
    int next_id = 0;
};

FaultTable& table() {
    static FaultTable instance;
    return instance;
}

bool is_within(const std::filesystem::path& path, const std::filesystem::path& scope) {
    if (scope.empty()) return true;
    auto p = path.begin();
    for (auto s = scope.begin(); s != scope.end(); ++s, ++p) {
        if (s->empty()) continue;  // a trailing separator
        if (p == path.end() || *p != *s) return false;
    }
    return true;
}

int arm(ArmedFault fault) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    fault.id = t.next_id++;
    t.faults.push_back(std::move(fault));
    t.any.store(true, std::memory_order_release);
    return t.faults.back().id;
}

void disarm(int id) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    std::erase_if(t.faults, [&](const ArmedFault& f) { return f.id == id; });
    t.any.store(!t.faults.empty(), std::memory_order_release);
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
    std::lock_guard lock(t.mutex);
    for (auto& fault : t.faults) {
        if ((fault.step && *fault.step != step) || !is_within(path, fault.scope)) continue;
        if (fault.passes > 0) {
            --fault.passes;
            continue;
        }
        if (fault.kill) std::raise(SIGKILL);
        return std::make_error_code(fault.error);
    }
    return {};
}

ScopedFsFault::ScopedFsFault(FsStep step, std::filesystem::path scope, std::errc error, int passes)
    : id_(arm({.id = 0, .step = step, .scope = std::move(scope), .error = error, .passes = passes, .kill = false})) {}

ScopedFsFault::~ScopedFsFault() { disarm(id_); }

ScopedFsKill::ScopedFsKill(std::filesystem::path scope, int passes)
    : id_(arm(
          {.id = 0, .step = std::nullopt, .scope = std::move(scope), .error = {}, .passes = passes, .kill = true})) {}

ScopedFsKill::~ScopedFsKill() { disarm(id_); }

Result<std::filesystem::path, std::error_code> canonical_path(const std::filesystem::path& path) {
    if (auto injected = injected_fs_error(FsStep::kOpen, path)) return fail(injected);
    std::error_code error;
    auto canonical = std::filesystem::canonical(path, error);
    if (error) return fail(error);
    return canonical;
}

}  // namespace tallowbox
