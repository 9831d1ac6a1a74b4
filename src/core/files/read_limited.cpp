#include "core/files/read_limited.h"

#include <algorithm>

#include "core/files/file_handle.h"
#include "core/text/utf8.h"

namespace tallowbox {
namespace {

// Reads up to max_bytes (or everything when unbounded is set).
Result<std::string, std::error_code> read_up_to(const std::filesystem::path& file, std::uint64_t max_bytes,
                                                bool unbounded) {
    auto opened = open_for_reading(file);
    if (!opened) return fail(opened.error());
    std::string content;
    // Room for the whole file and the byte that shows its end, so a large file is not copied as
    // the text grows.
    if (auto size = opened->size(); size && *size > 0) {
        auto expected = *size + 1;
        content.reserve(unbounded ? expected : std::min(expected, max_bytes));
    }
    char buffer[64 * 1024];
    while (unbounded || content.size() < max_bytes) {
        std::size_t want = sizeof buffer;
        if (!unbounded) want = std::min<std::uint64_t>(want, max_bytes - content.size());
        auto n = opened->read_some({buffer, want});
        if (!n) return fail(n.error());
        if (*n == 0) break;
        content.append(buffer, *n);
    }
    return content;
}

}  // namespace

Result<std::string, ReadFailure> read_limited(const std::filesystem::path& file, std::uint64_t limit) {
    auto content = read_up_to(file, limit + 1, false);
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
