#include "core/files/file_copy.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>

#include "core/files/file_handle.h"
#include "core/files/fs_error.h"

namespace tallowbox {

namespace fs = std::filesystem;

namespace {

std::error_code send_all(const FileHandle& target, const FileHandle& source, std::uint64_t size) {
    for (std::uint64_t left = size; left > 0;) {
        const ssize_t sent = ::sendfile(target.descriptor(), source.descriptor(), nullptr, left);
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0) return last_error();
        if (sent == 0) return std::make_error_code(std::errc::io_error);
        left -= static_cast<std::uint64_t>(sent);
    }
    return {};
}

}  // namespace

// What fs::copy_file does without its two looks at both names first: the open source gives its
// kind and mode, and creating the target exclusively finds a taken name.
Result<void, std::error_code> copy_file_to_new_name(const fs::path& from, const fs::path& to) {
    auto source = open_regular_for_reading(from, OpenFaults::kPartOfCopy);
    if (!source) return fail(source.error());
    struct stat info {};
    if (::fstat(source->descriptor(), &info) != 0) return fail(last_error());
    auto target = open_for_writing(to, WriteMode::kCreateNew, S_IWUSR, OpenFaults::kPartOfCopy);
    if (!target) return fail(target.error());
    std::error_code error;
    if (::fchmod(target->descriptor(), info.st_mode & 07777) != 0) error = last_error();
    if (!error) error = send_all(*target, *source, static_cast<std::uint64_t>(info.st_size));
    if (auto closed = target->close(); !error && !closed) error = closed.error();
    if (!error) return {};
    std::error_code ignored;
    fs::remove(to, ignored);
    return fail(error);
}

}  // namespace tallowbox
