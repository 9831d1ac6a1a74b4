/*
 * Feeds a stream from a file descriptor, one block of up to 1 MiB at a time.
 */
#include "testhost/fd_input.h"

#include <unistd.h>

#include <cerrno>

namespace tallowbox::testhost {
namespace {

constexpr std::size_t kInputBlock = 1024 * 1024;

}  // namespace

FdInput::FdInput(int fd) : fd_(fd), block_(std::make_unique_for_overwrite<char[]>(kInputBlock)) {}

FdInput::int_type FdInput::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    ssize_t got = 0;
    do {
        got = ::read(fd_, block_.get(), kInputBlock);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) return traits_type::eof();
    // A read may return fewer bytes than asked for, so the readable range ends after got bytes,
    // not at the block's end.
    setg(block_.get(), block_.get(), block_.get() + got);
    return traits_type::to_int_type(*gptr());
}

}  // namespace tallowbox::testhost
