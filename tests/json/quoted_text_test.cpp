// The bytes a text becomes inside an answer. Answers used to be written by nlohmann's dump with
// UTF-8 kept and invalid bytes replaced; the table pins those bytes and checks both writers
// against it, so answers stay byte for byte what they were.

#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "json/writer.h"

namespace tallowbox::json {
namespace {

struct QuotedCase {
    std::string_view text;
    std::string_view quoted;
};

const std::vector<QuotedCase>& quoted_cases() {
    static const std::vector<QuotedCase> cases = {
        {"plain", R"("plain")"},
        {"q\"b\\s/", R"("q\"b\\s/")"},
        {std::string_view("\b\t\n\f\r", 5), R"("\b\t\n\f\r")"},
        {std::string_view("\x00\x01\x1F", 3), R"("\u0000\u0001\u001f")"},
        {"\x7F", "\"\x7F\""},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\""},
        {"a\xFF"
         "b",
         "\"a\xEF\xBF\xBD"
         "b\""},
        {"\xC3", "\"\xEF\xBF\xBD\""},
        {"\xE2\x82", "\"\xEF\xBF\xBD\""},
        {"\xE2\x82x", "\"\xEF\xBF\xBDx\""},
        {"\xE0\x80\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"\xF4\x90\x80\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"\xF0\x9F\x98", "\"\xEF\xBF\xBD\""},
        {"\xF0\x9F\x98\xC3\xA9", "\"\xEF\xBF\xBD\xC3\xA9\""},
        {"\x80\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"\xC0\xAF\n", "\"\xEF\xBF\xBD\xEF\xBF\xBD\\n\""},
        // Longer than a word, with what needs a look on both sides of word edges.
        {"0123456\"89abcdef\\hijklmno\x01", R"("0123456\"89abcdef\\hijklmno\u0001")"},
        {"line one\nline two\r\nline three", R"("line one\nline two\r\nline three")"},
        {"abcdefgh\xFFijklmnop", "\"abcdefgh\xEF\xBF\xBDijklmnop\""},
        {"abcdefghijklmno\xC3\xA9pqrstuv\n", "\"abcdefghijklmno\xC3\xA9pqrstuv\\n\""},
        {"\xA2\xDC\x7F\x20~~~~\x1F", "\"\xEF\xBF\xBD\xEF\xBF\xBD\x7F ~~~~\\u001f\""},
    };
    return cases;
}

TEST(QuotedText, PinnedBytes) {
    for (const QuotedCase& c : quoted_cases()) {
        std::string ours;
        append_quoted(ours, c.text);
        EXPECT_EQ(ours, c.quoted) << "text " << ::testing::PrintToString(std::string(c.text));
    }
}

TEST(QuotedText, SameBytesAsTheEarlierWriter) {
    for (const QuotedCase& c : quoted_cases()) {
        const std::string earlier =
            nlohmann::json(std::string(c.text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        EXPECT_EQ(earlier, c.quoted) << "text " << ::testing::PrintToString(std::string(c.text));
    }
}

std::string earlier_quoted(std::string_view text) {
    return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Texts are read a block at a time, which may run past their end but never into the next page:
// each text here ends just before a page the process may not read, or a few bytes earlier with
// quotes after it that are no part of it; every length up to a few blocks, with a byte that
// needs a look at each place.
TEST(QuotedText, EveryLengthAndPlaceUpToAPageThatMayNotBeRead) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    void* mapped = ::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    char* const guard = static_cast<char*>(mapped) + page;
    ASSERT_EQ(::mprotect(guard, page, PROT_NONE), 0);
    const std::string_view marks[] = {"\"", "\\", "\n", std::string_view("\0", 1), "\x7F", "\xC3\xA9", "\xFF"};
    for (std::size_t length = 0; length <= 40; ++length) {
        for (std::string_view mark : marks) {
            for (std::size_t at = 0; at + mark.size() <= length; ++at) {
                std::string text(length, 'a');
                text.replace(at, mark.size(), mark);
                for (std::size_t after : {0, 1, 20}) {
                    char* start = guard - after - length;
                    std::memcpy(start, text.data(), length);
                    std::memset(start + length, '"', after);
                    std::string ours;
                    append_quoted(ours, std::string_view(start, length));
                    EXPECT_EQ(ours, earlier_quoted(text)) << "text " << ::testing::PrintToString(text);
                }
            }
        }
    }
    ::munmap(mapped, 2 * page);
}

}  // namespace
}  // namespace tallowbox::json
