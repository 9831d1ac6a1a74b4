/*
 * Turns a parsed Value into a C++ object and writes C++ objects out through a Writer, choosing the
 * Codec specialisation at compile time from the static type. Containers and records recurse into
 * the codecs of their elements and members. One DecodeContext travels down the whole read: a step
 * that fails records its text there and returns false, and its caller passes that false up without
 * going on. Enumerations and records are recognised by json_wire_names and json_record, which must
 * be declared before the codec of that type is first used. The write functions return void and
 * report no failure.
 */
#pragma once
// Codec<T>: how one kind of value is decoded from the value tree and written. Kinds provided:
// text (a view of text is written only), boolean, integers, floats, optional, list, map from
// text, any JSON value, enumerations with wire names, and records described by a field table (see
// json.h). Specialise Codec for a kind of your own with the same two static functions.

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "json/decode_context.h"
#include "json/error_text.h"
#include "json/value.h"
#include "json/writer.h"

namespace tallowbox::json {

// Tag through which a record's field table and an enumeration's wire names are found
// (argument-dependent lookup in the namespace of T).
template <class T>
struct Is {};

// Declared without a body, so a type that has no specialisation stops the build instead of falling
// back to some default form.
template <class T>
struct Codec;

// ---- plain kinds ------------------------------------------------------------------------------

template <>
struct Codec<std::string> {
    static bool decode(DecodeContext& ctx, const Value& v, std::string& out) {
        // Nothing is converted: a number or null is a type error, and out keeps its old content.
        if (!v.is_string()) return ctx.invalid_type(v, "a string");
        out = v.string();
        return true;
    }
    static void write(Writer& w, const std::string& text) { w.string(text); }
};

// A view is only written: a record holding views is an answer, never read from the page.
template <>
struct Codec<std::string_view> {
    static void write(Writer& w, std::string_view text) { w.string(text); }
};

template <>
struct Codec<bool> {
    static bool decode(DecodeContext& ctx, const Value& v, bool& out) {
        if (v.kind() != Value::Kind::Boolean) return ctx.invalid_type(v, "a boolean");
        out = v.boolean();
        return true;
    }
    static void write(Writer& w, bool b) { w.boolean(b); }
};

// Serves integers of whatever width and sign. bool also satisfies std::integral, so it is excluded
// and left to its own codec; char is not, and travels as a number.
template <std::integral I>
    requires(!std::same_as<I, bool>)
struct Codec<I> {
    // The type name for error texts, built from sign and width: a signed 32-bit type gives "i32",
    // an unsigned 8-bit one "u8".
    static std::string expected() { return (std::is_signed_v<I> ? "i" : "u") + std::to_string(sizeof(I) * 8); }

    static bool decode(DecodeContext& ctx, const Value& v, I& out) {
        using Limits = std::numeric_limits<I>;
        switch (v.kind()) {
            case Value::Kind::Unsigned:
                // Compared as 64-bit unsigned before the narrowing cast, so no value wraps: for a
                // signed 8-bit type 127 passes and 200 is refused.
                if (v.unsigned_integer() > static_cast<std::uint64_t>(Limits::max())) {
                    return ctx.invalid_value(v, expected());
                }
                out = static_cast<I>(v.unsigned_integer());
                return true;
            case Value::Kind::Signed:
                // An unsigned target refuses a Signed value outright. For a signed target just the
                // lower bound is tested, which relies on the value tree using Signed for negative
                // numbers alone: with 8 bits, -128 passes and -129 does not.
                if constexpr (std::is_signed_v<I>) {
                    if (v.signed_integer() >= static_cast<std::int64_t>(Limits::min())) {
                        out = static_cast<I>(v.signed_integer());
                        return true;
                    }
                }
                return ctx.invalid_value(v, expected());
            // A Float is refused as a type even when it holds a whole number; nothing is rounded
            // to fit.
            default: return ctx.invalid_type(v, expected());
        }
    }
    static void write(Writer& w, I n) {
        if constexpr (std::is_signed_v<I>) {
            w.signed_integer(n);
        } else {
            w.unsigned_integer(n);
        }
    }
};

template <>
struct Codec<double> {
    static bool decode(DecodeContext& ctx, const Value& v, double& out) {
        // Integers are accepted too, but above 2^53 a double cannot hold each of them:
        // 9007199254740993 becomes 9007199254740992.
        switch (v.kind()) {
            case Value::Kind::Unsigned: out = static_cast<double>(v.unsigned_integer()); return true;
            case Value::Kind::Signed: out = static_cast<double>(v.signed_integer()); return true;
            case Value::Kind::Float: out = v.floating(); return true;
            default: return ctx.invalid_type(v, "f64");
        }
    }
    static void write(Writer& w, double f) { w.floating(f); }
};

// A 32-bit float is written in its own shortest form: 0.1f as 0.1, not as the double it widens
// to (0.10000000149011612).
template <>
struct Codec<float> {
    static bool decode(DecodeContext& ctx, const Value& v, float& out) {
        double wide = 0;
        // A wrong kind is reported by the double codec and so names "f64"; a number out of range
        // names "f32".
        if (!Codec<double>::decode(ctx, v, wide)) return false;
        // Must come before the cast, since converting a double beyond the float range is undefined
        // behaviour. 1e39 is refused, while excess precision is rounded away.
        if (std::abs(wide) > std::numeric_limits<float>::max()) return ctx.invalid_value(v, "f32");
        out = static_cast<float>(wide);
        return true;
    }
    static void write(Writer& w, float f) {
        char buffer[32];
        // to_chars on the float gives the fewest digits that read back as the same float; parsing
        // them as a double gives the value to write.
        char* end = std::to_chars(buffer, buffer + sizeof buffer, f).ptr;
        double shortest = 0;
        std::from_chars(buffer, end, shortest);
        w.floating(shortest);
    }
};

// Any JSON value, kept as parsed.
template <>
struct Codec<Value> {
    static bool decode(DecodeContext&, const Value& v, Value& out) {
        out = v;
        return true;
    }
    static void write(Writer& w, const Value& v) { w.value(v); }
};

// ---- containers -------------------------------------------------------------------------------

// Optional: null (or a missing member) is absent; anything else must be the inner kind.
template <class T>
struct Codec<std::optional<T>> {
    static bool decode(DecodeContext& ctx, const Value& v, std::optional<T>& out) {
        // Null is taken before the inner codec sees it, so an optional Value reads null as absent,
        // not as a Value holding null.
        if (v.is_null()) {
            out.reset();
            return true;
        }
        // Decoding into a local leaves out as it was on failure; it also requires T to be
        // default-constructible.
        T inner{};
        if (!Codec<T>::decode(ctx, v, inner)) return false;
        out = std::move(inner);
        return true;
    }
    static void write(Writer& w, const std::optional<T>& value) {
        if (value) {
            Codec<T>::write(w, *value);
        } else {
            // An absent optional is written as null, so inside a record its key still appears.
            w.null();
        }
    }
};

template <class T>
struct Codec<std::vector<T>> {
    static bool decode(DecodeContext& ctx, const Value& v, std::vector<T>& out) {
        if (!v.is_array()) return ctx.invalid_type(v, "a sequence");
        // Items gather in a local list that replaces out after the last one succeeds, so a bad
        // element changes nothing in out.
        std::vector<T> items;
        items.reserve(v.array().size());
        for (const Value& element : v.array()) {
            T item{};
            if (!Codec<T>::decode(ctx, element, item)) return false;
            items.push_back(std::move(item));
        }
        out = std::move(items);
        return true;
    }
    static void write(Writer& w, const std::vector<T>& items) {
        w.begin_array();
        for (const T& item : items) Codec<T>::write(w, item);
        w.end_array();
    }
};

// Map from text: a later equal key replaces the earlier one; written in key order.
template <class T>
struct Codec<std::map<std::string, T>> {
    static bool decode(DecodeContext& ctx, const Value& v, std::map<std::string, T>& out) {
        if (!v.is_object()) return ctx.invalid_type(v, "a map");
        std::map<std::string, T> entries;
        // In text mode each of two equal keys is visited and decoded, so a bad earlier value fails
        // the read even if a good one follows; in parsed mode the context has already dropped the
        // earlier one.
        bool ok = ctx.for_each_member(v, [&](const Member& m) {
            T item{};
            if (!Codec<T>::decode(ctx, m.value, item)) return false;
            entries.insert_or_assign(m.key, std::move(item));
            return true;
        });
        if (!ok) return false;
        out = std::move(entries);
        return true;
    }
    static void write(Writer& w, const std::map<std::string, T>& entries) {
        w.begin_object();
        for (const auto& [key, item] : entries) {
            w.key(key);
            Codec<T>::write(w, item);
        }
        w.end_object();
    }
};

// ---- enumerations -----------------------------------------------------------------------------

// An enumeration travels as one of its wire strings, listed in declaration order by
//   constexpr std::array<std::string_view, N> json_wire_names(json::Is<E>);
template <class E>
concept WireEnum = std::is_enum_v<E> && requires {
    json_wire_names(Is<E>{});
};

template <WireEnum E>
inline constexpr auto wire_names_of = json_wire_names(Is<E>{});

// The enumerator's value is the index into the names, so enumerators must count up from 0 without
// gaps and each needs a name; a value outside the array must not be passed.
template <WireEnum E>
constexpr std::string_view wire_name(E value) {
    return wire_names_of<E>[static_cast<std::size_t>(value)];
}

// The inverse of wire_name: the position of the matching name becomes the enumerator. The match is
// exact, case included, and text that matches no name gives nullopt.
template <WireEnum E>
constexpr std::optional<E> from_wire_name(std::string_view text) {
    const auto& names = wire_names_of<E>;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == text) return static_cast<E>(i);
    }
    return std::nullopt;
}

// Accepts a wire string, or an object with exactly one member whose key is a wire string and
// whose value is null.
template <WireEnum E>
struct Codec<E> {
    static bool unknown(DecodeContext& ctx, std::string_view variant, std::size_t consumed) {
        return ctx.fail_at(unknown_variant_text(variant, wire_names_of<E>), consumed);
    }

    // With a wire name "fast", both "fast" and {"fast": null} decode to the same enumerator. The
    // two read modes differ in their error texts and in the order of the checks below.
    static bool decode(DecodeContext& ctx, const Value& v, E& out) {
        const bool text = ctx.mode() == ReadMode::Text;
        if (v.is_string()) {
            auto found = from_wire_name<E>(v.string());
            if (!found) return unknown(ctx, v.string(), v.end);
            out = *found;
            return true;
        }
        if (!v.is_object()) {
            return text ? ctx.fail_at("expected value", v.begin + 1u) : ctx.invalid_type(v, "string or map");
        }
        auto members = ctx.members(v);
        if (members.empty()) {
            return text ? ctx.fail_at("expected value", v.end) : ctx.invalid_value(v, "map with a single key");
        }
        // Parsed mode judges the member count before the key; text mode reads the first member
        // first and objects to a second one afterwards. So {"bad": null, "x": 1} is a wrong map in
        // parsed mode but an unknown variant in text mode.
        if (!text && members.size() > 1) return ctx.invalid_value(v, "map with a single key");
        const Member& only = *members.front();
        auto found = from_wire_name<E>(only.key);
        if (!found) return unknown(ctx, only.key, only.key_end);
        if (!only.value.is_null()) return ctx.invalid_type(only.value, "unit");
        // Reached with several members in text mode alone, as parsed mode returned above. A
        // repeated key counts twice here, while in parsed mode the repeats were merged into one
        // member.
        if (members.size() > 1) return ctx.fail_at("expected value", only.value.end);
        out = *found;
        return true;
    }
    static void write(Writer& w, E value) { w.string(wire_name(value)); }
};

// ---- records ----------------------------------------------------------------------------------

enum class UnknownKeys { Ignore, Refuse };

// Marks a field that takes the record's default-initialised value when missing, in the object
// form and at the end of the array form.
struct DefaultWhenMissing {};
inline constexpr DefaultWhenMissing default_when_missing{};

// Ties a wire key to a pointer to member. The key is a view, so its text must outlive the table; a
// string literal does.
template <class R, class M>
struct Field {
    using member_type = M;
    std::string_view key;
    M R::*member;
    bool defaulted = false;
};

template <class R, class M>
constexpr Field<R, M> field(std::string_view key, M R::*member) {
    return {key, member, false};
}

template <class R, class M>
constexpr Field<R, M> field(std::string_view key, M R::*member, DefaultWhenMissing) {
    return {key, member, true};
}

// The order of fields matters twice: it is the order in which members are written and the position
// each one has in the array form. The name appears in error texts only.
template <class R, class... M>
struct RecordTable {
    std::string_view name;
    UnknownKeys unknown_keys;
    std::tuple<Field<R, M>...> fields;
    static constexpr std::size_t size = sizeof...(M);
};

template <class R, class... M>
constexpr RecordTable<R, M...> record(std::string_view name, UnknownKeys unknown_keys, Field<R, M>... fields) {
    return {name, unknown_keys, {fields...}};
}

template <class R>
concept Record = requires {
    json_record(Is<R>{});
};

template <Record R>
inline constexpr auto record_table_of = json_record(Is<R>{});

// Lets a record treat a member of optional type as not required without marking the field.
template <class T>
inline constexpr bool is_optional_v = false;
template <class T>
inline constexpr bool is_optional_v<std::optional<T>> = true;

template <Record R>
struct Codec<R> {
    using Table = std::remove_cvref_t<decltype(record_table_of<R>)>;
    static constexpr std::size_t N = Table::size;
    using Indices = std::make_index_sequence<N>;

    // Keys come in table order, so a key's position in this array is also its field index.
    static constexpr std::array<std::string_view, N> keys() {
        return std::apply([](const auto&... f) { return std::array<std::string_view, N>{f.key...}; },
                          record_table_of<R>.fields);
    }

    template <std::size_t I>
    using MemberAt = typename std::tuple_element_t<I, decltype(Table::fields)>::member_type;

    template <std::size_t I>
    static constexpr bool required() {
        return !std::get<I>(record_table_of<R>.fields).defaulted && !is_optional_v<MemberAt<I>>;
    }

    // Decodes straight into the member of out, with no local copy, so a record read that fails
    // midway leaves the earlier members changed.
    template <std::size_t I>
    static bool decode_field(DecodeContext& ctx, const Value& v, R& out) {
        return Codec<MemberAt<I>>::decode(ctx, v, out.*(std::get<I>(record_table_of<R>.fields).member));
    }

    // Turns a run-time index into a compile-time one. For i = 2 the fold yields false for 0 and 1,
    // decodes field 2, yields true and stops. Its own result says only that a field matched, so
    // the decoding result is kept in ok.
    template <std::size_t... I>
    static bool decode_field_at(std::size_t i, DecodeContext& ctx, const Value& v, R& out, std::index_sequence<I...>) {
        bool ok = true;
        (void)((i == I ? (ok = decode_field<I>(ctx, v, out), true) : false) || ...);
        return ok;
    }

    // Reports the first required field in table order that was not seen, because the fold stops at
    // the first false. Fields that may be missing are not touched: they keep what out held, which
    // is the default when the caller passes a fresh object, as the list, map and optional codecs
    // do.
    template <std::size_t... I>
    static bool check_missing(DecodeContext& ctx, const Value& object, const std::array<bool, N>& seen,
                              std::index_sequence<I...>) {
        static constexpr auto names = keys();
        return ((seen[I] || !required<I>() || ctx.missing_field(object, names[I])) && ...);
    }

    static bool decode_object(DecodeContext& ctx, const Value& v, R& out) {
        static constexpr auto names = keys();
        std::array<bool, N> seen{};
        bool ok = ctx.for_each_member(v, [&](const Member& m) {
            auto at = std::find(names.begin(), names.end(), std::string_view(m.key));
            if (at == names.end()) {
                // Returning true goes on to the next member; the value of an ignored key is never
                // decoded.
                return record_table_of<R>.unknown_keys == UnknownKeys::Ignore || ctx.unknown_field(m, names);
            }
            auto i = static_cast<std::size_t>(at - names.begin());
            // Can trigger in text mode alone, since parsed mode hands over one member per key.
            if (seen[i]) return ctx.duplicate_field(m);
            seen[i] = true;
            return decode_field_at(i, ctx, m.value, out, Indices{});
        });
        return ok && check_missing(ctx, v, seen, Indices{});
    }

    template <std::size_t I>
    static bool decode_element(DecodeContext& ctx, const Value& array, R& out) {
        const auto& items = array.array();
        if (I < items.size()) return decode_field<I>(ctx, items[I], out);
        if (std::get<I>(record_table_of<R>.fields).defaulted) return true;
        return ctx.too_few_elements(
            array, I, "struct " + std::string(record_table_of<R>.name) + " with " + std::to_string(N) + " elements");
    }

    template <std::size_t... I>
    static bool decode_array(DecodeContext& ctx, const Value& v, R& out, std::index_sequence<I...>) {
        if (!(decode_element<I>(ctx, v, out) && ...)) return false;
        // The surplus is judged after the fields, so a bad element is reported before an array
        // that is too long.
        return v.array().size() <= N || ctx.too_many_elements(v, N);
    }

    static bool decode(DecodeContext& ctx, const Value& v, R& out) {
        if (v.is_object()) return decode_object(ctx, v, out);
        if (v.is_array()) return decode_array(ctx, v, out, Indices{});
        return ctx.invalid_type(v, "struct " + std::string(record_table_of<R>.name));
    }

    // The keys in their quoted form, made once: a record of thousands is written without
    // looking at its keys again.
    static const std::array<std::string, N>& quoted_keys() {
        // A function-local static is initialised once even when several threads write their first
        // record together.
        static const std::array<std::string, N> quoted = [] {
            std::array<std::string, N> out;
            std::size_t i = 0;
            for (std::string_view key : keys()) append_quoted(out[i++], key);
            return out;
        }();
        return quoted;
    }

    static void write(Writer& w, const R& record) {
        const auto& quoted = quoted_keys();
        w.begin_object();
        // The lambda exists to unpack the indices. A comma fold runs left to right, which keeps
        // each key directly before its value and the fields in table order.
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            ((w.quoted_key(quoted[I]),
              Codec<typename std::remove_cvref_t<decltype(std::get<I>(record_table_of<R>.fields))>::member_type>::write(
                  w, record.*(std::get<I>(record_table_of<R>.fields).member))),
             ...);
        }
        (Indices{});
        w.end_object();
    }
};

}  // namespace tallowbox::json
