#include "core/files/read_limited.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "core/files/fs_error.h"

namespace tallowbox {
namespace {

// Reads up to max_bytes (or everything when max_bytes is 0 and unbounded is set).
Result<std::string, std::error_code> read_up_to(const std::filesystem::path& file, std::uint64_t max_bytes,
                                                bool unbounded) {
    if (auto injected = injected_fs_error(FsStep::kOpen, file)) return fail(injected);
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(last_error());
    if (auto injected = injected_fs_error(FsStep::kRead, file)) {
        ::close(fd);
        return fail(injected);
    }
    std::string content;
    // Room for the whole file and the byte that shows its end, so a large file is not copied as
    // the text grows.
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_size > 0) {
        auto expected = static_cast<std::uint64_t>(info.st_size) + 1;
        content.reserve(unbounded ? expected : std::min(expected, max_bytes));
    }
    char buffer[64 * 1024];
    while (unbounded || content.size() < max_bytes) {
        std::size_t want = sizeof buffer;
        if (!unbounded) want = std::min<std::uint64_t>(want, max_bytes - content.size());
        ssize_t n = ::read(fd, buffer, want);
        if (n < 0) {
            if (errno == EINTR) continue;
            auto error = last_error();
            ::close(fd);
            return fail(error);
        }
        if (n == 0) break;
        content.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return content;
}

}  // namespace

Result<std::string, ReadFailure> read_limited(const std::filesystem::path& file, std::uint64_t limit) {
    auto content = read_up_to(file, limit + 1, false);
    if (!content) return fail(ReadFailure{false, content.error()});
    if (content->size() > limit) return fail(ReadFailure{true, {}});
    return std::move(content).value();
}

Result<std::string, std::error_code> read_file(const std::filesystem::path& file) {
    return read_up_to(file, 0, true);
}

}  // namespace tallowbox
