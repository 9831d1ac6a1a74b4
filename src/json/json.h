#pragma once
// JSON reading and writing for every record the native side exchanges.
//
// Declare a record once with its field table, next to the record (same namespace):
//
//   struct ModReference {
//       std::string packageId;
//       std::optional<std::string> versionId;   // optional: null or missing is absent
//       bool enabled = true;                    // default_when_missing: keeps `true` if missing
//   };
//   constexpr auto json_record(json::Is<ModReference>) {
//       return json::record<ModReference>("ModReference", json::UnknownKeys::Refuse,
//                                         json::field("packageId", &ModReference::packageId),
//                                         json::field("versionId", &ModReference::versionId),
//                                         json::field("enabled", &ModReference::enabled,
//                                                     json::default_when_missing));
//   }
//
// An enumeration lists its wire strings in declaration order, next to the enumeration:
//
//   enum class CacheState { kAvailable, kNotCached };
//   constexpr std::array<std::string_view, 2> json_wire_names(json::Is<CacheState>) {
//       return {"available", "not-cached"};
//   }
//
// Then:
//   json::read_text<ModReference>(text)     Result<ModReference, json::DecodeError>, errors end
//                                           with " at line L column C"
//   json::read_value<ModReference>(value)   the same from a value parsed earlier, no position
//   json::write_compact(record)             {"packageId":"a","versionId":null,"enabled":true}
//   json::write_pretty(record)              two-space indentation
//   json::write(writer, record)             into a Writer already in use (arrays of results ...)
//
// The table drives both directions: the object form (keys by exact name) and the array form
// (fields by position) are read, every field is written in table order, absent optional values
// as null. Field kinds: std::string, bool, integers, double, std::optional<T>, std::vector<T>,
// std::map<std::string, T>, json::Value, wire enumerations and other records. A kind of your
// own specialises json::Codec (outside your namespace, since it lives in tallowbox::json):
//
//   template <> struct tallowbox::json::Codec<state::Scalar> {
//       static bool decode(json::DecodeContext& ctx, const json::Value& v, state::Scalar& out);
//       static void write(json::Writer& w, const state::Scalar& value);
//   };
//
// where a refusal is `return ctx.invalid_type(v, "a scalar");` (texts: error_text.h).

#include <string>
#include <string_view>

#include "core/result.h"
#include "json/codec.h"
#include "json/decode_context.h"
#include "json/error_text.h"
#include "json/parse.h"
#include "json/value.h"
#include "json/writer.h"

namespace tallowbox::json {

template <class T>
Result<T, DecodeError> read_value(const Value& value) {
    DecodeContext ctx(ReadMode::Parsed);
    T out{};
    if (!Codec<T>::decode(ctx, value, out)) return fail(ctx.take_error());
    return out;
}

template <class T>
Result<T, DecodeError> read_text(std::string_view text) {
    auto parsed = parse(text);
    if (!parsed) return fail(std::move(parsed).error());
    DecodeContext ctx(ReadMode::Text, text);
    T out{};
    if (!Codec<T>::decode(ctx, *parsed, out)) return fail(ctx.take_error());
    return out;
}

template <class T>
void write(Writer& writer, const T& value) {
    Codec<T>::write(writer, value);
}

template <class T>
std::string write_compact(const T& value) {
    Writer writer(Layout::Compact);
    Codec<T>::write(writer, value);
    return writer.take();
}

template <class T>
std::string write_pretty(const T& value) {
    Writer writer(Layout::Pretty);
    Codec<T>::write(writer, value);
    return writer.take();
}

}  // namespace tallowbox::json
