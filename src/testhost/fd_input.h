#pragma once
// A descriptor read as a stream in large blocks: standard input's own buffer is a few KiB, so a
// request line of megabytes would take thousands of reads. Each read takes what the pipe holds,
// up to a block, and waits only when it holds nothing.

#include <cstddef>
#include <streambuf>
#include <vector>

namespace tallowbox::testhost {

class FdInput final : public std::streambuf {
public:
    explicit FdInput(int fd);

protected:
    int_type underflow() override;

private:
    int fd_;
    std::vector<char> block_;
};

}  // namespace tallowbox::testhost
