#include "ipc/line_reader.h"

#include <algorithm>
#include <cstring>

namespace tallowbox::ipc {

LineReader::LineReader(std::streambuf& in, std::size_t limit) : in_(in), limit_(limit) {}

// Takes what the stream has ready, waiting only when it has nothing: a reader on a pipe must
// answer a line without waiting for a whole block behind it.
bool LineReader::refill() {
    using Traits = std::streambuf::traits_type;
    if (Traits::eq_int_type(in_.sgetc(), Traits::eof())) return false;
    const std::streamsize ready = std::max<std::streamsize>(in_.in_avail(), 1);
    const std::streamsize got = in_.sgetn(block_.get(), std::min<std::streamsize>(ready, kLineReadBlock));
    begin_ = 0;
    end_ = static_cast<std::size_t>(std::max<std::streamsize>(got, 0));
    return end_ > 0;
}

std::optional<ReadLine> LineReader::next() {
    line_.clear();
    bool too_long = false;
    bool any = false;
    while (true) {
        if (begin_ == end_ && !refill()) {
            if (!any) return std::nullopt;
            break;
        }
        any = true;
        const char* from = block_.get() + begin_;
        const auto* feed = static_cast<const char*>(std::memchr(from, '\n', end_ - begin_));
        const std::size_t taken = feed ? static_cast<std::size_t>(feed - from) : end_ - begin_;
        if (!too_long && line_.size() + taken > limit_) {
            too_long = true;
            std::string().swap(line_);
        }
        if (!too_long) {
            // Grown in doubling steps but never past the limit, which is all a line may hold.
            const std::size_t needed = line_.size() + taken;
            if (needed > line_.capacity()) line_.reserve(std::min(limit_, std::max(needed, 2 * line_.capacity())));
            line_.append(from, taken);
        }
        begin_ += taken;
        if (feed) {
            ++begin_;
            break;
        }
    }
    if (too_long) return ReadLine{true, {}};
    return ReadLine{false, line_};
}

}  // namespace tallowbox::ipc
