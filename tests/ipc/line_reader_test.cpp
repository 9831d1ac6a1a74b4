#include "ipc/line_reader.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tallowbox::ipc {
namespace {

// Hands out its text a few bytes per read, as a pipe may.
class TrickleInput final : public std::streambuf {
public:
    TrickleInput(std::string text, std::size_t per_read) : text_(std::move(text)), per_read_(per_read) {}

protected:
    int_type underflow() override {
        if (at_ == text_.size()) return traits_type::eof();
        const std::size_t count = std::min(per_read_, text_.size() - at_);
        setg(text_.data() + at_, text_.data() + at_, text_.data() + at_ + count);
        at_ += count;
        return traits_type::to_int_type(*gptr());
    }

private:
    std::string text_;
    std::size_t per_read_;
    std::size_t at_ = 0;
};

// One line of `length` bytes and a line feed, then "after\n", made as they are read: the input
// itself holds one block at a time. At each read it notes what the reader holds.
class LongLineInput final : public std::streambuf {
public:
    explicit LongLineInput(std::size_t length) : left_(length) {}

    const LineReader* reader = nullptr;
    std::size_t most_held = 0;

protected:
    int_type underflow() override {
        if (reader) most_held = std::max(most_held, reader->held_bytes());
        if (left_ > 0) {
            block_.assign(std::min(left_, std::size_t{64 * 1024}), 'x');
            left_ -= block_.size();
        } else if (!ended_) {
            block_ = "\nafter\n";
            ended_ = true;
        } else {
            return traits_type::eof();
        }
        setg(block_.data(), block_.data(), block_.data() + block_.size());
        return traits_type::to_int_type(*gptr());
    }

private:
    std::size_t left_;
    bool ended_ = false;
    std::string block_;
};

constexpr const char* kTooLong = "<too long>";

std::vector<std::string> read_all(std::streambuf& input, std::size_t limit) {
    LineReader reader(input, limit);
    std::vector<std::string> lines;
    while (auto line = reader.next()) lines.emplace_back(line->too_long ? kTooLong : std::string(line->text));
    return lines;
}

TEST(LineReader, ReadsLinesWhateverTheReadsBringAndPassesOverTooLongOnes) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t limit;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"lines", "one\ntwo\n", 8, {"one", "two"}},
        {"the last line needs no line feed", "one\ntwo", 8, {"one", "two"}},
        {"blank lines are lines", "\n\none\n", 8, {"", "", "one"}},
        {"no input, no line", "", 8, {}},
        {"a line of exactly the limit", "12345678\n", 8, {"12345678"}},
        {"one byte more", "123456789\nnext\n", 8, {kTooLong, "next"}},
        {"too long at the end of the input", "ok\n123456789", 8, {"ok", kTooLong}},
        {"a carriage return is part of the line", "one\r\n", 8, {"one\r"}},
    };
    for (const Case& c : cases) {
        for (std::size_t per_read : {std::size_t{1}, std::size_t{3}, c.text.size() + 1}) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(per_read) + " bytes per read");
            TrickleInput input(c.text, per_read);
            EXPECT_EQ(read_all(input, c.limit), c.lines);
        }
    }
}

TEST(LineReader, ALineFarPastTheLimitIsNeverHeld) {
    constexpr std::size_t kLimit = 4096;
    LongLineInput input(64 * kLineReadBlock);
    LineReader reader(input, kLimit);
    input.reader = &reader;
    auto first = reader.next();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->too_long);
    auto second = reader.next();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->text, "after");
    EXPECT_FALSE(reader.next());
    EXPECT_GT(input.most_held, 0u);
    EXPECT_LE(input.most_held, kLineReadBlock + kLimit);
}

}  // namespace
}  // namespace tallowbox::ipc
