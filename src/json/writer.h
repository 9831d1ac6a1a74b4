#pragma once
// Streaming JSON writer in the two layouts: compact (no white space at all) and pretty (two-space
// indentation, ": " after keys, [] and {} when empty, no final line break). Writing straight into
// one growing buffer: no intermediate tree.

#include <cstdint>
#include <string>
#include <string_view>

#include "json/value.h"

namespace tallowbox::json {

enum class Layout { Compact, Pretty };

class Writer {
public:
    // `reserve`: the bytes the text is expected to take, so that it is not copied as it grows.
    explicit Writer(Layout layout = Layout::Compact, std::size_t reserve = 128);

    void begin_object();
    void key(std::string_view key);            // the next value is this member's
    void quoted_key(std::string_view quoted);  // the same, the key given in its quoted form
    void end_object();
    void begin_array();
    void end_array();

    void null();
    void boolean(bool b);
    void unsigned_integer(std::uint64_t n);
    void signed_integer(std::int64_t n);
    void floating(double f);             // shortest round-trip form; not finite: null
    void string(std::string_view text);  // invalid UTF-8 is written as U+FFFD, never refused
    void value(const Value& v);          // any parsed value, members in their stored order

    std::string_view text() const { return {out_.data(), used_}; }
    std::string take();

private:
    // After a key the value follows at once; only an item of a list or a top-level value asks
    // more, out of line.
    void before_value() {
        if (after_key_) {
            after_key_ = false;
        } else {
            next_item();
        }
    }
    void next_item();
    void line_break();
    void quoted(std::string_view text);
    // Inlined, so that the pieces of constant size ("{", "null", ...) are stored without a call.
    [[gnu::always_inline]] void put(std::string_view text) {
        __builtin_memcpy(room(text.size()), text.data(), text.size());
        used_ += text.size();
    }
    // Where the next bytes go, with `bytes` of room there. Inlined everywhere: it is asked once
    // per piece written, and a call costs more than the check.
    [[gnu::always_inline]] char* room(std::size_t bytes) {
        if (out_.size() - used_ < bytes) grow(bytes);
        return out_.data() + used_;
    }
    void grow(std::size_t bytes);

    Layout layout_;
    // The text is out_'s first used_ bytes: writing goes through a pointer, one size check for a
    // whole piece, rather than one checked append per character or short piece.
    std::string out_;
    std::size_t used_ = 0;
    std::size_t depth_ = 0;   // open objects and arrays
    bool has_items_ = false;  // the innermost open one has an item already
    bool after_key_ = false;
};

// The JSON string form of a text: quotes and backslashes escaped, \b \t \n \f \r, other control
// characters as lower-case \u00xx; "/", U+007F and non-ASCII written as they are.
void append_quoted(std::string& out, std::string_view text);

}  // namespace tallowbox::json
