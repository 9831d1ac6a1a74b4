/*
 * Turns JSON text into a Value tree whose nodes carry byte offsets. The nlohmann lexer pulls bytes
 * through CountingIterator, which keeps a shared pointer one past the last byte taken; TreeBuilder
 * receives the parse events and derives offsets from that pointer and from last_end_, where the
 * previous token stopped. A handler that returns false ends the parse, and parse() returns the
 * error recorded, worded by syntax_message and located by position_suffix.
 */
#include "json/parse.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

namespace tallowbox::json {
namespace {

bool is_white_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Hands bytes to the library's lexer and records how many it has taken, so every value can be
// given its byte offsets without a lexer of our own.
class CountingIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    CountingIterator() = default;
    CountingIterator(const char* at, const char** consumed) : at_(at), consumed_(consumed) {}
    reference operator*() const { return *at_; }
    CountingIterator& operator++() {
        ++at_;
        if (consumed_) *consumed_ = at_;
        return *this;
    }
    CountingIterator operator++(int) {
        CountingIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const CountingIterator& other) const { return at_ == other.at_; }

private:
    const char* at_ = nullptr;
    const char** consumed_ = nullptr;
};

class TreeBuilder {
public:
    using Json = nlohmann::json;

    TreeBuilder(std::string_view text, const char* const* consumed) : text_(text), consumed_(consumed) {}

    bool null() { return scalar(Value(), false); }
    bool boolean(bool b) { return scalar(Value(b), false); }
    bool number_integer(Json::number_integer_t n) {
        // Only "-0" arrives here as zero; it reads as a float, as a negative zero must.
        return n == 0 ? scalar(Value(-0.0), true) : scalar(Value(n), true);
    }
    bool number_unsigned(Json::number_unsigned_t n) { return scalar(Value(n), true); }
    bool number_float(Json::number_float_t f, const Json::string_t&) { return scalar(Value(f), true); }
    bool string(Json::string_t& s) { return scalar(Value(std::move(s)), false); }
    bool binary(Json::binary_t&) { return false; }

    bool start_object(std::size_t) { return open(Value(Value::Object{})); }
    bool start_array(std::size_t) { return open(Value(Value::Array{})); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(Json::string_t& k) {
        last_end_ = consumed();
        // The member goes in with a null value that the next place() fills, so a key must come
        // before its value. Repeated keys each get their own member.
        stack_.back()->object().push_back(Member{std::move(k), Value(), static_cast<std::uint32_t>(last_end_)});
        return true;
    }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) {
        // At the end of input the position is one past the text: the suffix needs it clamped,
        // while syntax_message uses the raw number to recognise that case.
        fail(syntax_message(position, ex.what()), std::min(position, text_.size()));
        return false;
    }

    std::optional<DecodeError> error;
    Value root;

private:
    std::size_t consumed() const { return static_cast<std::size_t>(*consumed_ - text_.data()); }

    // Start of the value whose token was just read: past the separators after the last token.
    std::size_t value_begin() const {
        // Only separators the library has accepted lie between two tokens. In `{"a": 5}` the key
        // ends at 4, and skipping the colon and the space gives 6.
        std::size_t i = last_end_;
        while (i < text_.size() && (is_white_space(text_[i]) || text_[i] == ':' || text_[i] == ',')) ++i;
        return i;
    }

    std::size_t number_end(std::size_t begin) const {
        std::size_t i = begin;
        auto number_char = [](char c) {
            return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
        };
        while (i < text_.size() && number_char(text_[i])) ++i;
        return i;
    }

    // Stores a value in the innermost open container, or as root, and returns its resting place
    // for open() to keep. Those pointers stay valid because only the top container grows: an outer
    // vector cannot reallocate until the containers inside it are closed and off the stack.
    Value& place(Value v) {
        if (stack_.empty()) {
            root = std::move(v);
            return root;
        }
        Value& top = *stack_.back();
        if (top.is_array()) {
            top.array().push_back(std::move(v));
            return top.array().back();
        }
        top.object().back().value = std::move(v);
        return top.object().back().value;
    }

    bool scalar(Value v, bool number) {
        std::size_t begin = value_begin();
        // The lexer reads the byte after a number to see that it has ended, so consumed() may be
        // one too far. In `[12,3]` it is 4 when 12 is reported, while number_end gives 3.
        std::size_t end = number ? number_end(begin) : consumed();
        v.begin = static_cast<std::uint32_t>(begin);
        v.end = static_cast<std::uint32_t>(end);
        place(std::move(v));
        last_end_ = end;
        return true;
    }

    bool open(Value container) {
        std::size_t begin = value_begin();
        // With 128 containers open, one more is refused. For 129 opening brackets in a row begin
        // is 128, and the message says column 129, counting the refused bracket as read.
        if (stack_.size() >= kMaxDepth) {
            fail("recursion limit exceeded", begin + 1);
            return false;
        }
        container.begin = static_cast<std::uint32_t>(begin);
        stack_.push_back(&place(std::move(container)));
        last_end_ = begin + 1;
        return true;
    }

    bool close() {
        last_end_ = consumed();
        stack_.back()->end = static_cast<std::uint32_t>(last_end_);
        stack_.pop_back();
        return true;
    }

    void fail(std::string message, std::size_t at) { error = DecodeError{message + position_suffix(text_, at)}; }

    char last_significant_char() const {
        for (std::size_t i = text_.size(); i > 0; --i) {
            if (!is_white_space(text_[i - 1])) return text_[i - 1];
        }
        return '\0';
    }

    // The library's diagnosis, put in the words this reader uses everywhere.
    std::string syntax_message(std::size_t position, std::string_view what) const {
        // The cases match fragments of the library's exception text, and their order matters
        // because one message can hold several. For `{"a":1,}` it names both the unexpected brace
        // and the expected string literal; the comma check has to come before "key must be a
        // string".
        auto says = [&](std::string_view fragment) { return what.find(fragment) != std::string_view::npos; };
        if (says("number overflow")) return "number out of range";
        if (says("; expected end of input")) return "trailing characters";
        if ((says("unexpected ']'") || says("unexpected '}'")) && position >= 2) {
            // position counts the bracket, so its index is one less. For `[1, ]` position is 5, i
            // goes from 4 back over the space to 3, and byte 2 is the comma.
            std::size_t i = position - 1;
            while (i > 0 && is_white_space(text_[i - 1])) --i;
            if (i > 0 && text_[i - 1] == ',') return "trailing comma";
        }
        // The library counts the end of input as one more byte read.
        if (says("unexpected end of input") || position > text_.size()) {
            if (says("missing closing quote")) return "EOF while parsing a string";
            char last = last_significant_char();
            // `[1,` and `[tru` stop where a value was due, but `[1` stops while parsing a list.
            bool value_expected = last == ':' || last == ',' || says("invalid literal") || says("invalid number");
            if (stack_.empty() || value_expected) return "EOF while parsing a value";
            return stack_.back()->is_object() ? "EOF while parsing an object" : "EOF while parsing a list";
        }
        if (says("control character")) return "control character (\\u0000-\\u001F) found while parsing a string";
        if (says("surrogate")) return "lone leading surrogate in hex escape";
        if (says("ill-formed UTF-8")) return "invalid unicode code point";
        if (says("after backslash") || says("must be followed by 4 hex digits")) return "invalid escape";
        if (says("invalid literal")) return "expected ident";
        if (says("invalid number")) return "invalid number";
        if (says("expected string literal")) return "key must be a string";
        if (says("expected ':'")) return "expected `:`";
        if (says("expected '}'")) return "expected `,` or `}`";
        if (says("expected ']'")) return "expected `,` or `]`";
        return "expected value";
    }

    std::string_view text_;
    const char* const* consumed_;
    std::vector<Value*> stack_;
    std::size_t last_end_ = 0;
};

}  // namespace

std::string position_suffix(std::string_view text, std::size_t consumed) {
    consumed = std::min(consumed, text.size());
    std::string_view before = text.substr(0, consumed);
    std::size_t newline = before.rfind('\n');
    std::size_t line_start = newline == std::string_view::npos ? 0 : newline + 1;
    std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.begin() + line_start, '\n'));
    return " at line " + std::to_string(line) + " column " + std::to_string(consumed - line_start);
}

Result<Value, DecodeError> parse(std::string_view text) {
    // Offsets are stored in 32 bits and `end` can equal text.size(), so larger texts are refused
    // before a cast could wrap.
    if (text.size() >= std::numeric_limits<std::uint32_t>::max()) {
        return fail(DecodeError{"document too large"});
    }
    // The library would skip a byte-order mark silently; a document must start with its value.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") return fail(DecodeError{"expected value" + position_suffix(text, 1)});

    const char* consumed = text.data();
    TreeBuilder builder(text, &consumed);
    CountingIterator first(text.data(), &consumed);
    CountingIterator last(text.data() + text.size(), nullptr);
    bool parsed = nlohmann::json::sax_parse(first, last, &builder);
    if (builder.error) return fail(std::move(*builder.error));
    // Covers a stop with no recorded error, as a binary() event would cause.
    if (!parsed) return fail(DecodeError{"expected value" + position_suffix(text, consumed - text.data())});
    // Returning a member of a local would copy the whole tree without the explicit move.
    return std::move(builder.root);
}

}  // namespace tallowbox::json
