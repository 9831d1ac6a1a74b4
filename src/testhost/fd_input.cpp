#include "testhost/fd_input.h"

#include <unistd.h>

#include <cerrno>

namespace tallowbox::testhost {
namespace {

constexpr std::size_t kInputBlock = 1024 * 1024;

}  // namespace

FdInput::FdInput(int fd) : fd_(fd), block_(kInputBlock) {}

FdInput::int_type FdInput::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    ssize_t got = 0;
    do {
        got = ::read(fd_, block_.data(), block_.size());
    } while (got < 0 && errno == EINTR);
    if (got <= 0) return traits_type::eof();
    setg(block_.data(), block_.data(), block_.data() + got);
    return traits_type::to_int_type(*gptr());
}

}  // namespace tallowbox::testhost
