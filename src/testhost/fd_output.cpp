/*
 * Gathers output in one 64 KiB block and writes it to a descriptor, carrying on after short and
 * interrupted writes. Overflow, sync, destruction and a piece too big for the space left all go
 * through drain, which empties the block.
 */
#include "testhost/fd_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tallowbox::testhost {
namespace {

constexpr std::size_t kOutputBlock = 64 * 1024;

// Writes all `size` bytes, through short writes and interruptions; false on an error.
bool write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

FdOutput::FdOutput(int fd) : fd_(fd), block_(std::make_unique_for_overwrite<char[]>(kOutputBlock)) {
    setp(block_.get(), block_.get() + kOutputBlock);
}

FdOutput::~FdOutput() { drain(); }

bool FdOutput::drain() {
    const bool written = write_all(fd_, pbase(), static_cast<std::size_t>(pptr() - pbase()));
    // The block is emptied even after a failed write, so the unsent bytes are dropped and later
    // output starts from a fresh block.
    setp(block_.get(), block_.get() + kOutputBlock);
    return written;
}

FdOutput::int_type FdOutput::overflow(int_type c) {
    if (!drain()) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

std::streamsize FdOutput::xsputn(const char* data, std::streamsize size) {
    // An empty piece may point nowhere.
    if (size <= 0) return 0;
    const auto bytes = static_cast<std::size_t>(size);
    if (bytes > static_cast<std::size_t>(epptr() - pptr())) {
        // Held bytes go first to keep the order. With 65,000 of 65,536 bytes held, a 1,000-byte
        // piece finds 536 free, so the block is drained and the piece then copied into it.
        if (!drain()) return 0;
        if (bytes >= kOutputBlock) return write_all(fd_, data, bytes) ? size : 0;
    }
    std::memcpy(pptr(), data, bytes);
    pbump(static_cast<int>(bytes));
    return size;
}

int FdOutput::sync() { return drain() ? 0 : -1; }

}  // namespace tallowbox::testhost
