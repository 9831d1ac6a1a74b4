#pragma once
// Streaming JSON writer in the two layouts: compact (no white space at all) and pretty (two-space
// indentation, ": " after keys, [] and {} when empty, no final line break). Writing straight into
// one growing buffer: no intermediate tree.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.h"

namespace tallowbox::json {

enum class Layout { Compact, Pretty };

class Writer {
public:
    explicit Writer(Layout layout = Layout::Compact, std::size_t reserve = 128);

    void begin_object();
    void key(std::string_view key);  // the next value is this member's
    void end_object();
    void begin_array();
    void end_array();

    void null();
    void boolean(bool b);
    void unsigned_integer(std::uint64_t n);
    void signed_integer(std::int64_t n);
    void floating(double f);  // shortest round-trip form; not finite: null
    void string(std::string_view text);  // invalid UTF-8 is written as U+FFFD, never refused
    void value(const Value& v);          // any parsed value, members in their stored order

    const std::string& text() const { return out_; }
    std::string take() { return std::move(out_); }

private:
    void before_value();
    void line_break(std::size_t depth);

    Layout layout_;
    std::string out_;
    std::vector<bool> has_items_;  // one entry per open object or array
    bool after_key_ = false;
};

// The JSON string form of a text: quotes and backslashes escaped, \b \t \n \f \r, other control
// characters as lower-case \u00xx; "/", U+007F and non-ASCII written as they are.
void append_quoted(std::string& out, std::string_view text);

}  // namespace tallowbox::json
