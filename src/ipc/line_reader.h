#pragma once
// The lines of a request stream, read in large blocks. A line is kept up to a limit; a longer one
// is passed over as it arrives, its bytes dropped block by block, and reported once it has ended,
// so a line of any length costs at most the limit and one block.

#include <cstddef>
#include <memory>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>

namespace tallowbox::ipc {

// What the reader reads at once, at most.
inline constexpr std::size_t kLineReadBlock = 1024 * 1024;

struct ReadLine {
    bool too_long = false;  // the line ran past the limit; `text` is then empty
    std::string_view text;  // without its line feed; valid until the next read
};

class LineReader {
public:
    LineReader(std::streambuf& in, std::size_t limit);

    // The next line; the last one needs no line feed. Nothing once the input has ended.
    std::optional<ReadLine> next();

    // The bytes the reader holds now: its block and the line gathered so far.
    std::size_t held_bytes() const { return kLineReadBlock + line_.capacity(); }

private:
    bool refill();

    std::streambuf& in_;
    std::size_t limit_;
    // Not zero-filled: a process that answers one short line touches one page of it, not 256.
    std::unique_ptr<char[]> block_ = std::make_unique_for_overwrite<char[]>(kLineReadBlock);
    std::size_t begin_ = 0;  // the unread part of the block
    std::size_t end_ = 0;
    std::string line_;
};

}  // namespace tallowbox::ipc
