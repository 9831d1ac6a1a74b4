#pragma once
// A descriptor read as a stream in large blocks: standard input's own buffer is a few KiB, so a
// request line of megabytes would take thousands of reads. Each read takes what the pipe holds,
// up to a block, and waits only when it holds nothing.

#include <cstddef>
#include <streambuf>
#include <memory>

namespace tallowbox::testhost {

class FdInput final : public std::streambuf {
public:
    explicit FdInput(int fd);

protected:
    int_type underflow() override;

private:
    int fd_;
    // Not zero-filled: only as much of it as the input reaches is ever touched.
    std::unique_ptr<char[]> block_;
};

}  // namespace tallowbox::testhost
