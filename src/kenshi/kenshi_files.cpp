/*
 * Overwrites a file through raw POSIX calls and reads one whole with a UTF-8 check, both reporting
 * failure as a std::error_code.
 */
#include "kenshi/kenshi_files.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "core/files/fs_error.h"
#include "core/files/read_limited.h"
#include "core/text/utf8.h"

namespace tallowbox::kenshi {

std::error_code write_in_place(const std::filesystem::path& file, std::string_view bytes) {
    if (auto injected = injected_fs_error(FsStep::kOpen, file)) return injected;
    // O_TRUNC empties an existing file before the first write, so an error returned after this
    // point can mean a file cut short.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return {errno, std::generic_category()};
    std::error_code error = injected_fs_error(FsStep::kWrite, file);
    // write may take fewer bytes than asked: if 4 of 10 go out, the next turn offers the other 6.
    while (!error && !bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = {errno, std::generic_category()};
        } else {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }
    // Runs after a failed write too, releasing the descriptor; the earlier error wins over one
    // from close.
    if (::close(fd) != 0 && !error) error = {errno, std::generic_category()};
    return error;
}

Result<std::string, std::error_code> read_utf8_file(const std::filesystem::path& file) {
    auto content = read_file(file);
    if (!content) return fail(content.error());
    if (!is_valid_utf8(*content)) return fail(std::make_error_code(std::errc::illegal_byte_sequence));
    return std::move(content).value();
}

}  // namespace tallowbox::kenshi
