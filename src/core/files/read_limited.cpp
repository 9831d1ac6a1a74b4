#include "core/files/read_limited.h"

#include <algorithm>

#include "core/files/file_handle.h"
#include "core/text/utf8.h"

namespace tallowbox {
namespace {

constexpr std::size_t kReadStep = 64 * 1024;

// Reads up to max_bytes (or everything when unbounded is set) straight into the text: sized for
// the whole file and the byte that shows its end, a file takes one read and one more that finds
// the end, with nothing copied; a file that grows while it is read takes further steps.
Result<std::string, std::error_code> read_up_to(const std::filesystem::path& file, std::uint64_t max_bytes,
                                                bool unbounded, bool regular_only = false) {
    auto opened = regular_only ? open_regular_for_reading(file) : open_for_reading(file);
    if (!opened) return fail(opened.error());
    auto room_for = [&](std::uint64_t wanted) { return unbounded ? wanted : std::min(wanted, max_bytes); };
    const auto size = opened->size();
    std::string content(room_for(size && *size > 0 ? *size + 1 : kReadStep), '\0');
    std::size_t used = 0;
    while (used < content.size()) {
        auto n = opened->read_some({content.data() + used, content.size() - used});
        if (!n) return fail(n.error());
        if (*n == 0) break;
        used += *n;
        if (used == content.size()) content.resize(room_for(used + kReadStep));
    }
    content.resize(used);
    return content;
}

}  // namespace

Result<std::string, ReadFailure> read_limited(const std::filesystem::path& file, std::uint64_t limit) {
    auto content = read_up_to(file, limit + 1, false);
    if (!content) return fail(ReadFailure{false, content.error()});
    if (content->size() > limit) return fail(ReadFailure{true, {}});
    return std::move(content).value();
}

Result<std::string, ReadFailure> read_limited_regular(const std::filesystem::path& file, std::uint64_t limit) {
    auto content = read_up_to(file, limit + 1, false, true);
    if (!content) return fail(ReadFailure{false, content.error()});
    if (content->size() > limit) return fail(ReadFailure{true, {}});
    return std::move(content).value();
}

Result<std::string, std::error_code> read_file(const std::filesystem::path& file) { return read_up_to(file, 0, true); }

Result<std::string, std::error_code> read_utf8_file(const std::filesystem::path& file) {
    auto content = read_file(file);
    if (!content) return fail(content.error());
    if (!is_valid_utf8(*content)) return fail(std::make_error_code(std::errc::illegal_byte_sequence));
    return std::move(content).value();
}

}  // namespace tallowbox
