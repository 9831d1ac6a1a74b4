#include "core/files/atomic_write.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <utility>

#include "core/files/fs_error.h"
#include "core/ids.h"

namespace tallowbox {
namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    int release_and_close() {
        int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

// Creates the temporary file exclusively, retrying on the unlikely name clash.
Result<std::filesystem::path, std::error_code> create_temporary(const std::filesystem::path& folder, mode_t mode,
                                                                int& fd) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        auto candidate = folder / (".tmp" + random_alphanumeric(6));
        if (auto injected = injected_fs_error(FsStep::kOpen, candidate)) return fail(injected);
        fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) return candidate;
        if (errno != EEXIST) return fail(last_error());
    }
    return fail(std::make_error_code(std::errc::file_exists));
}

Result<void, std::error_code> write_all(int fd, const std::filesystem::path& path, std::string_view bytes) {
    if (auto injected = injected_fs_error(FsStep::kWrite, path)) return fail(injected);
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(last_error());
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

}  // namespace

PreparedReplacement::PreparedReplacement(std::filesystem::path target, std::filesystem::path temporary)
    : target_(std::move(target)), temporary_(std::move(temporary)) {}

PreparedReplacement::PreparedReplacement(PreparedReplacement&& other) noexcept
    : target_(std::move(other.target_)), temporary_(std::exchange(other.temporary_, {})) {}

PreparedReplacement::~PreparedReplacement() {
    if (temporary_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove(temporary_, ignored);
}

Result<PreparedReplacement, AtomicReplaceFailure> prepare_replacement(const std::filesystem::path& target,
                                                                      std::string_view bytes, FileAccess access) {
    auto folder = target.parent_path();
    if (folder.empty()) folder = ".";
    int raw_fd = -1;
    auto temporary = create_temporary(folder, access == FileAccess::kOwnerOnly ? 0600 : 0644, raw_fd);
    if (!temporary) return fail(AtomicReplaceFailure{AtomicReplaceStep::kCreate, temporary.error()});
    FileDescriptor fd(raw_fd);
    PreparedReplacement prepared(target, *temporary);
    auto failed = [](std::error_code error) { return fail(AtomicReplaceFailure{AtomicReplaceStep::kWrite, error}); };

    if (auto written = write_all(fd.get(), *temporary, bytes); !written) return failed(written.error());
    if (auto injected = injected_fs_error(FsStep::kSync, *temporary)) return failed(injected);
    if (::fsync(fd.get()) != 0) return failed(last_error());
    if (fd.release_and_close() != 0) return failed(last_error());
    return prepared;
}

Result<void, AtomicReplaceFailure> commit_replacement(PreparedReplacement replacement) {
    const auto& target = replacement.target_;
    auto failed = [](std::error_code error) { return fail(AtomicReplaceFailure{AtomicReplaceStep::kCommit, error}); };
    if (auto injected = injected_fs_error(FsStep::kRename, target)) return failed(injected);
    if (::rename(replacement.temporary_.c_str(), target.c_str()) != 0) return failed(last_error());
    replacement.temporary_.clear();
    // Make the rename itself durable; a failure here leaves the new file in place, so it is not reported.
    auto folder = target.parent_path();
    if (folder.empty()) folder = ".";
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

Result<void, AtomicReplaceFailure> atomic_replace_by_step(const std::filesystem::path& target, std::string_view bytes,
                                                          FileAccess access) {
    auto prepared = prepare_replacement(target, bytes, access);
    if (!prepared) return fail(prepared.error());
    return commit_replacement(std::move(prepared).value());
}

Result<void, std::error_code> atomic_replace(const std::filesystem::path& target, std::string_view bytes) {
    auto replaced = atomic_replace_by_step(target, bytes);
    if (!replaced) return fail(replaced.error().error);
    return {};
}

}  // namespace tallowbox
