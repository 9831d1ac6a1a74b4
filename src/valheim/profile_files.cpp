/*
 * Reads whole files and overwrites files in place, reducing any failure to one fixed error for
 * reading and one for writing.
 */
#include "valheim/profile_files.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "core/files/fs_error.h"
#include "core/files/read_limited.h"
#include "valheim/fs_steps.h"

namespace tallowbox::valheim {
namespace {

bool write_in_place(const std::filesystem::path& file, std::string_view bytes) {
    if (injected_fs_error(FsStep::kOpen, file)) return false;
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool written = !injected_fs_error(FsStep::kWrite, file);
    while (written && !bytes.empty()) {
        // A write may take fewer bytes than offered, so the loop drops what was taken and offers
        // the rest; an interrupted call is repeated.
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) written = false;
        else bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    // Closing comes first so the descriptor is released even after a failed write, and a failing
    // close also counts as failure.
    return ::close(fd) == 0 && written;
}

}  // namespace

Result<std::string> read_profile_file(const std::filesystem::path& file) {
    auto content = read_file(file);
    if (!content) return command_error("FILE_UNREADABLE", "A configuration file could not be read.");
    return std::move(content).value();
}

Result<void> write_profile_file(const std::filesystem::path& file, std::string_view bytes) {
    auto parent = file.parent_path();
    // create_folders gives a true value when it fails, and the file is then not opened.
    if ((!parent.empty() && create_folders(parent)) || !write_in_place(file, bytes)) {
        return command_error("PROFILE_WRITE", "Tallowbox cannot write a configuration file.");
    }
    return {};
}

}  // namespace tallowbox::valheim
