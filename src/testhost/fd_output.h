#pragma once
// A descriptor written as a stream through a buffer of its own, so that answering needs none of the
// standard streams' buffers (std::ios::sync_with_stdio(false) allocates one for each of the eight).
// Bytes reach the descriptor when the stream is flushed or the buffer is full; a piece of a block
// or more is written straight from where it lies, never copied.

#include <cstddef>
#include <memory>
#include <streambuf>

namespace tallowbox::testhost {

class FdOutput final : public std::streambuf {
public:
    explicit FdOutput(int fd);
    ~FdOutput() override;
    FdOutput(const FdOutput&) = delete;
    FdOutput& operator=(const FdOutput&) = delete;

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* data, std::streamsize size) override;
    int sync() override;

private:
    // Writes what the buffer holds and empties it; false when the descriptor refused it.
    bool drain();

    int fd_;
    // Not zero-filled: only as much of it as the answers reach is ever touched.
    std::unique_ptr<char[]> block_;
};

}  // namespace tallowbox::testhost
