#include "core/files/file_holds.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/files/fs_error.h"

namespace tallowbox {
namespace {

// Reads the rest of `bytes` from `fd` and compares; true when the file ends where they do.
bool rest_matches(int fd, std::string_view bytes) {
    char buffer[64 * 1024];
    while (true) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return bytes.empty();
        auto read = static_cast<std::size_t>(n);
        if (read > bytes.size() || std::memcmp(buffer, bytes.data(), read) != 0) return false;
        bytes.remove_prefix(read);
    }
}

}  // namespace

bool file_holds(const std::filesystem::path& file, std::string_view bytes) {
    if (injected_fs_error(FsStep::kOpen, file) || injected_fs_error(FsStep::kRead, file)) return false;
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    bool same = ::fstat(fd, &info) == 0 && static_cast<std::uint64_t>(info.st_size) == bytes.size() &&
                rest_matches(fd, bytes);
    ::close(fd);
    return same;
}

}  // namespace tallowbox
