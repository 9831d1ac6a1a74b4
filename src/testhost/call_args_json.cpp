/*
 * Prints a JSON value as compact text, appended to the caller's string, with one function that
 * calls itself for array items and object members.
 */
#include "testhost/call_args_json.h"

#include <map>
#include <string_view>

#include <nlohmann/json.hpp>

#include "json/writer.h"

namespace tallowbox::testhost {

void append_call_args(std::string& out, const json::Value& value) {
    switch (value.kind()) {
        case json::Value::Kind::Null: out += "null"; return;
        case json::Value::Kind::Boolean: out += value.boolean() ? "true" : "false"; return;
        case json::Value::Kind::Unsigned: out += std::to_string(value.unsigned_integer()); return;
        case json::Value::Kind::Signed: out += std::to_string(value.signed_integer()); return;
        // A whole float keeps its fraction, so 2.0 prints as 2.0 while the unsigned 2 prints as 2.
        case json::Value::Kind::Float:
            // The list's float digits come from Grisu2, which for some 17-digit values is not the
            // shortest round-trip form our writer gives; the list keeps its bytes.
            out += nlohmann::json(value.floating()).dump();
            return;
        case json::Value::Kind::String: json::append_quoted(out, value.string()); return;
        case json::Value::Kind::Array: {
            out += '[';
            // Empty before the first item and a comma from then on, so an empty array gives [] and
            // no comma trails.
            const char* separator = "";
            for (const json::Value& item : value.array()) {
                out += separator;
                append_call_args(out, item);
                separator = ",";
            }
            out += ']';
            return;
        }
        case json::Value::Kind::Object: {
            std::map<std::string_view, const json::Value*> sorted;
            // Assigning lets the later of two equal keys win: {"b":1,"a":2,"b":3} prints as
            // {"a":2,"b":3}. The map holds views and pointers into the value, not copies.
            for (const json::Member& member : value.object()) sorted.insert_or_assign(member.key, &member.value);
            out += '{';
            const char* separator = "";
            for (const auto& [key, item] : sorted) {
                out += separator;
                json::append_quoted(out, key);
                out += ':';
                append_call_args(out, *item);
                separator = ",";
            }
            out += '}';
            return;
        }
    }
}

}  // namespace tallowbox::testhost
