/*
 * Creates a named pipe, a socket file or a character device at a path, and can free a reader
 * blocked on opening such a pipe. Missing parent folders are made first, and a failure there
 * throws, while a failure to make the file itself gives false.
 */
#include "support/special_files.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace tallowbox::testing {

namespace fs = std::filesystem;

namespace {

// A socket file stays after its socket is closed, as a program that died leaves it.
bool make_socket_file(const fs::path& file) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const auto& name = file.native();
    // sun_path has a fixed size, 108 bytes on Linux, including the terminating zero: a path of 107
    // bytes fits, and one of 108 is refused rather than cut short.
    if (name.size() >= sizeof(address.sun_path)) return false;
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return bound;
}

}  // namespace

std::string special_file_name(SpecialFile kind) {
    switch (kind) {
        case SpecialFile::kPipe: return "a named pipe";
        case SpecialFile::kSocket: return "a socket";
        case SpecialFile::kDevice: return "a device node";
    }
    return "";
}

bool make_special_file(const fs::path& file, SpecialFile kind) {
    fs::create_directories(file.parent_path());
    switch (kind) {
        case SpecialFile::kPipe: return ::mkfifo(file.c_str(), 0644) == 0;
        case SpecialFile::kSocket: return make_socket_file(file);
        case SpecialFile::kDevice: return ::mknod(file.c_str(), S_IFCHR | 0644, ::makedev(1, 3)) == 0;  // as /dev/null
    }
    return false;
}

void release_pipe_reader(const fs::path& pipe) {
    // Opening for writing lets a reader blocked in open go on, and the close then gives it end of
    // file. With O_NONBLOCK the open fails at once when there is no reader, instead of waiting for
    // one.
    const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
}

}  // namespace tallowbox::testing
