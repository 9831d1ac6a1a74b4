/*
 * Puts object members in the order the read mode asks for and records the failure of a read. The
 * named failures build their wording with the error_text functions and end in fail_at, which adds
 * a position in text mode, stores the error and returns false. A later failure overwrites an
 * earlier one, so callers must stop at the first false.
 */
#include "json/decode_context.h"

#include <algorithm>

#include "json/error_text.h"

namespace tallowbox::json {

// The pointers refer into the object, which must stay alive and unchanged while they are used.
std::vector<const Member*> DecodeContext::members(const Value& object) const {
    std::vector<const Member*> order;
    order.reserve(object.object().size());
    for (const Member& m : object.object()) order.push_back(&m);
    if (mode_ == ReadMode::Text) return order;
    // The sort must be stable: equal keys then stay in text order, so the last of each run is the
    // latest. Members b, a=1, a=2 come out as a=2, b.
    std::stable_sort(order.begin(), order.end(), [](const Member* a, const Member* b) { return a->key < b->key; });
    // Of equal keys keep the last, as a map filled in text order would.
    std::vector<const Member*> unique;
    unique.reserve(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i + 1 < order.size() && order[i + 1]->key == order[i]->key) continue;
        unique.push_back(order[i]);
    }
    return unique;
}

// Returns the text's size when nothing but white space is left.
std::size_t DecodeContext::skip_white_space(std::size_t from) const {
    while (from < text_.size() &&
           (text_[from] == ' ' || text_[from] == '\t' || text_[from] == '\n' || text_[from] == '\r')) {
        ++from;
    }
    return from;
}

bool DecodeContext::fail_at(std::string message, std::size_t consumed) {
    if (mode_ == ReadMode::Text) message += position_suffix(text_, consumed);
    error_ = DecodeError{std::move(message)};
    return false;
}

bool DecodeContext::fail(std::string message, const Value& found, bool at_start) {
    return fail_at(std::move(message), at_start ? found.begin : found.end);
}

// A scalar is read whole before it is judged; an array or object is judged at its bracket.
bool DecodeContext::invalid_type(const Value& found, std::string_view expected) {
    return fail(invalid_type_text(found, expected), found, found.is_container());
}

bool DecodeContext::invalid_value(const Value& found, std::string_view expected) {
    return fail(invalid_value_text(found, expected), found);
}

bool DecodeContext::missing_field(const Value& object, std::string_view key) {
    return fail(missing_field_text(key), object);
}

bool DecodeContext::duplicate_field(const Member& member) {
    return fail_at(duplicate_field_text(member.key), skip_white_space(member.key_end));
}

bool DecodeContext::unknown_field(const Member& member, std::span<const std::string_view> keys) {
    return fail_at(unknown_field_text(member.key, keys), skip_white_space(member.key_end));
}

bool DecodeContext::too_few_elements(const Value& array, std::size_t index, std::string_view expected) {
    return fail(invalid_length_text(index, expected), array);
}

bool DecodeContext::too_many_elements(const Value& array, std::size_t used) {
    if (mode_ == ReadMode::Parsed) {
        return fail_at(invalid_length_text(array.array().size(), "fewer elements in array"), 0);
    }
    // Needs more than `used` elements, which the record codec checks first. For [1,2,3] with two
    // fields the position is taken from the 3.
    return fail_at("trailing characters", array.array()[used].begin + 1u);
}

}  // namespace tallowbox::json
