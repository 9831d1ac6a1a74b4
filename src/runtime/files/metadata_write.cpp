#include "runtime/files/metadata_write.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "core/files/fs_error.h"
#include "runtime/files/temp_file.h"

namespace tallowbox::runtime {
namespace {

bool write_all(const std::filesystem::path& file, std::string_view text) {
    if (injected_fs_error(FsStep::kWrite, file)) return false;
    int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = true;
    while (ok && !text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) text.remove_prefix(static_cast<std::size_t>(n));
    }
    ok = ok && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

}  // namespace

Result<void> write_runtime_metadata(const std::filesystem::path& file, std::string_view text) {
    const auto folder = file.parent_path();
    if (folder.empty()) return command_error("RUNTIME_CACHE_WRITE", "The runtime cache path is invalid.");
    if (!create_folders(folder)) return command_error("RUNTIME_CACHE_WRITE", "Cannot create the runtime cache folder.");
    auto temporary = create_temp_file(folder);
    if (!temporary) return command_error("RUNTIME_CACHE_WRITE", "Cannot create runtime metadata.");
    TempFileGuard guard(*temporary);
    if (!write_all(guard.path(), text) || !sync_file(guard.path())) {
        return command_error("RUNTIME_CACHE_WRITE", "Cannot write runtime metadata.");
    }
    if (!rename_over(guard.path(), file)) return command_error("RUNTIME_CACHE_WRITE", "Cannot commit runtime metadata.");
    guard.committed();
    return {};
}

}  // namespace tallowbox::runtime
