#pragma once
// The state of one read: which mode it is in, the text it came from (for positions), and the
// first failure. Every failing step returns false after recording its text here, so decoders
// read as `if (!v.is_string()) return ctx.invalid_type(v, "a string");`.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json/parse.h"
#include "json/value.h"

namespace tallowbox::json {

enum class ReadMode {
    // From text: members in text order, a known key given twice refused, every error text
    // followed by " at line L column C".
    Text,
    // From a value parsed earlier: members in ascending byte order of their keys, the later of
    // two equal keys kept, no positions.
    Parsed,
};

class DecodeContext {
public:
    explicit DecodeContext(ReadMode mode, std::string_view text = {}) : mode_(mode), text_(text) {}

    ReadMode mode() const { return mode_; }

    // Visits an object's members in this mode's order; stops at the first visit returning false.
    template <class Visit>
    bool for_each_member(const Value& object, Visit&& visit) const {
        if (mode_ == ReadMode::Text) {
            for (const Member& m : object.object()) {
                if (!visit(m)) return false;
            }
            return true;
        }
        for (const Member* m : members(object)) {
            if (!visit(*m)) return false;
        }
        return true;
    }

    // An object's members in this mode's order (see ReadMode).
    std::vector<const Member*> members(const Value& object) const;

    bool invalid_type(const Value& found, std::string_view expected);
    bool invalid_value(const Value& found, std::string_view expected);
    bool missing_field(const Value& object, std::string_view key);
    bool duplicate_field(const Member& member);
    bool unknown_field(const Member& member, std::span<const std::string_view> keys);
    // An array form that ended before field `index`; `expected` reads "struct X with N elements".
    bool too_few_elements(const Value& array, std::size_t index, std::string_view expected);
    // An array form with elements left after the last field (`used` elements were read).
    bool too_many_elements(const Value& array, std::size_t used);
    // Any other failure, placed after `found` (or at its start when `at_start`).
    bool fail(std::string message, const Value& found, bool at_start = false);
    // A failure at reading position `consumed` (ignored when reading a parsed value).
    bool fail_at(std::string message, std::size_t consumed);

    const std::optional<DecodeError>& error() const { return error_; }
    DecodeError take_error() { return error_ ? std::move(*error_) : DecodeError{"invalid document"}; }

    std::size_t skip_white_space(std::size_t from) const;

private:
    ReadMode mode_;
    std::string_view text_;
    std::optional<DecodeError> error_;
};

}  // namespace tallowbox::json
