#pragma once
// Whether a value of a simdjson document tree reads as T the way json::read_value<T> reads a
// value our reader parsed: driven by the same field tables (json.h), building nothing. Members
// count by key with the later of two equal keys kept, unknown keys as the record's table says,
// records in object or array form. The tree gives "-0" as the integer zero where our reader has a
// float, so an integer field holding zero is kUnsure. Only the kinds the state records use are
// here; another kind fails to compile.

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/codec.h"

namespace tallowbox::simdjson_shape {

using Element = simdjson::dom::element;
using Type = simdjson::dom::element_type;

// Ordered from best to worst: one field that does not fit makes its record not fit, whatever the
// others are.
enum class Fit : std::uint8_t { kYes, kUnsure, kNo };

inline Fit worse(Fit a, Fit b) { return std::max(a, b); }
inline Fit fit_if(bool yes) { return yes ? Fit::kYes : Fit::kNo; }

// The container a value was found to be, held by value: a loop over a member of the temporary
// result would outlive it.
inline simdjson::dom::object object_of(Element value) { return value.get_object().value_unsafe(); }
inline simdjson::dom::array array_of(Element value) { return value.get_array().value_unsafe(); }

template <class T>
struct Shape;

template <class T>
Fit fit_of(Element value) {
    return Shape<T>::of(value);
}

// The members of an object as the parsed-value reading visits them: of equal keys only the last
// (in no particular order). A small object is searched pair by pair, a large one sorted.
template <class Visit>
void for_each_last_member(simdjson::dom::object object, Visit&& visit) {
    using Entry = std::pair<std::string_view, Element>;
    auto visit_last_of_each = [&](auto begin, auto end, bool sorted) {
        for (auto at = begin; at != end; ++at) {
            auto later = std::next(at);
            bool replaced = sorted ? later != end && later->first == at->first
                                   : std::any_of(later, end, [&](const Entry& e) { return e.first == at->first; });
            if (!replaced && !visit(at->first, at->second)) return;
        }
    };
    constexpr std::size_t kFew = 16;
    std::array<Entry, kFew> few;
    std::size_t count = 0;
    for (auto member : object) {
        if (count == kFew) break;
        few[count++] = {member.key, member.value};
    }
    if (count < kFew) return visit_last_of_each(few.begin(), few.begin() + static_cast<std::ptrdiff_t>(count), false);
    std::vector<Entry> all;
    for (auto member : object) all.emplace_back(member.key, member.value);
    std::stable_sort(all.begin(), all.end(), [](const Entry& a, const Entry& b) { return a.first < b.first; });
    visit_last_of_each(all.begin(), all.end(), true);
}

template <>
struct Shape<std::string> {
    static Fit of(Element value) { return fit_if(value.type() == Type::STRING); }
};

template <>
struct Shape<bool> {
    static Fit of(Element value) { return fit_if(value.type() == Type::BOOL); }
};

template <std::integral I>
    requires(!std::same_as<I, bool>)
struct Shape<I> {
    static Fit of(Element value) {
        using Limits = std::numeric_limits<I>;
        constexpr auto max = static_cast<std::uint64_t>(Limits::max());
        switch (value.type()) {
            case Type::UINT64: return fit_if(value.get_uint64().value_unsafe() <= max);
            case Type::INT64: {
                std::int64_t n = value.get_int64().value_unsafe();
                if (n == 0) return Fit::kUnsure;  // "0" or "-0"
                if (n > 0) return fit_if(static_cast<std::uint64_t>(n) <= max);
                if constexpr (std::is_signed_v<I>) return fit_if(n >= static_cast<std::int64_t>(Limits::min()));
                return Fit::kNo;
            }
            default: return Fit::kNo;
        }
    }
};

template <class T>
struct Shape<std::optional<T>> {
    static Fit of(Element value) { return value.type() == Type::NULL_VALUE ? Fit::kYes : fit_of<T>(value); }
};

template <class T>
struct Shape<std::vector<T>> {
    static Fit of(Element value) {
        if (value.type() != Type::ARRAY) return Fit::kNo;
        Fit fit = Fit::kYes;
        for (Element item : array_of(value)) {
            fit = worse(fit, fit_of<T>(item));
            if (fit == Fit::kNo) break;
        }
        return fit;
    }
};

template <class T>
struct Shape<std::map<std::string, T>> {
    static Fit of(Element value) {
        if (value.type() != Type::OBJECT) return Fit::kNo;
        Fit fit = Fit::kYes;
        for_each_last_member(object_of(value), [&](std::string_view, Element item) {
            fit = worse(fit, fit_of<T>(item));
            return fit != Fit::kNo;
        });
        return fit;
    }
};

// The index of a record's field in its table; an unknown key does not compile.
template <json::Record R>
consteval std::size_t field_index(std::string_view key) {
    constexpr auto names = json::Codec<R>::keys();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == key) return i;
    }
    throw "no such field";
}

// The value read for each field of a record: by key in the object form (the later of two equal
// keys), by position in the array form; nothing for a field the text leaves out.
template <json::Record R>
struct RecordFields {
    std::array<std::optional<Element>, json::Codec<R>::N> at{};
    bool array_form = false;

    Element operator[](std::size_t index) const { return *at[index]; }
};

template <json::Record R>
struct Shape<R> {
    using Codec = json::Codec<R>;
    static constexpr std::size_t N = Codec::N;

    // Nothing when the value is neither form, has a key its table refuses or too many elements.
    static std::optional<RecordFields<R>> fields(Element value) {
        RecordFields<R> fields;
        if (value.type() == Type::OBJECT) {
            static constexpr auto names = Codec::keys();
            std::size_t next = 0;  // keys mostly come in table order: try the one after the last first
            for (auto member : object_of(value)) {
                std::size_t i = next < N && names[next] == member.key
                                    ? next
                                    : static_cast<std::size_t>(std::find(names.begin(), names.end(), member.key) -
                                                               names.begin());
                if (i < N) {
                    fields.at[i] = member.value;
                    next = i + 1;
                } else if (json::record_table_of<R>.unknown_keys == json::UnknownKeys::Refuse) {
                    return std::nullopt;
                }
            }
            return fields;
        }
        if (value.type() == Type::ARRAY) {
            fields.array_form = true;
            std::size_t i = 0;
            for (Element item : array_of(value)) {
                if (i == N) return std::nullopt;
                fields.at[i++] = item;
            }
            return fields;
        }
        return std::nullopt;
    }

    static Fit of(Element value) {
        auto found = fields(value);
        if (!found) return Fit::kNo;
        return fit(*found);
    }

    // The fields' fit, leaving out the present ones in `skip`, which the caller judges itself.
    static Fit fit(const RecordFields<R>& fields, std::bitset<N> skip = {}) {
        return fit_fields(fields, skip, std::make_index_sequence<N>{});
    }

private:
    // A missing field is refused unless it takes its default; in the object form an optional
    // field may be missing too.
    template <std::size_t I>
    static Fit fit_field(const RecordFields<R>& fields, std::bitset<N> skip) {
        if (fields.at[I]) return skip[I] ? Fit::kYes : fit_of<typename Codec::template MemberAt<I>>(*fields.at[I]);
        bool defaulted = std::get<I>(json::record_table_of<R>.fields).defaulted;
        return fit_if(fields.array_form ? defaulted : !Codec::template required<I>());
    }

    template <std::size_t... I>
    static Fit fit_fields(const RecordFields<R>& fields, std::bitset<N> skip, std::index_sequence<I...>) {
        Fit fit = Fit::kYes;
        (void)((fit = worse(fit, fit_field<I>(fields, skip)), fit != Fit::kNo) && ...);
        return fit;
    }
};

}  // namespace tallowbox::simdjson_shape
