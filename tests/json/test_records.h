/*
 * Declares sample enums and structs and, for each, the constexpr table that ties it to its JSON
 * form. A table is a free function overload taking a json::Is<T> tag, kept in the namespace of T
 * so that argument-dependent lookup can find it from generic code. Enums supply a list of strings,
 * structs a list of keys with member pointers. Writing or reading one Entry passes through every
 * table here except that of ModReference, because Entry nests the other types.
 */
#pragma once
// Small records that exercise every field kind of the JSON layer.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/json.h"

namespace tallowbox::json_test {

enum class Severity { kInfo, kWarning, kError };
// Strings belong to enumerators by position: kWarning has value 1, so it is written as "warning".
// Reordering one list without the other, or inserting an enumerator in the middle, changes the
// JSON without a compile error.
constexpr std::array<std::string_view, 3> json_wire_names(json::Is<Severity>) { return {"info", "warning", "error"}; }
enum class Health { kHealthy, kDisabled, kIncomplete, kNotDetected, kUnknown };
constexpr std::array<std::string_view, 5> json_wire_names(json::Is<Health>) {
    return {"healthy", "disabled", "incomplete", "not-detected", "unknown"};
}
enum class Method { kSteam, kDirect };
constexpr std::array<std::string_view, 2> json_wire_names(json::Is<Method>) { return {"steam", "direct"}; }

struct ModReference {
    std::string packageId;
    std::string versionId;
    bool operator==(const ModReference&) const = default;
};
constexpr auto json_record(json::Is<ModReference>) {
    return json::record<ModReference>("ModReference", json::UnknownKeys::Refuse,
                                      json::field("packageId", &ModReference::packageId),
                                      json::field("versionId", &ModReference::versionId));
}

struct Launch {
    std::optional<std::string> targetId;
    std::vector<std::string> arguments;
    bool operator==(const Launch&) const = default;
};
constexpr auto json_record(json::Is<Launch>) {
    return json::record<Launch>("Launch", json::UnknownKeys::Refuse, json::field("targetId", &Launch::targetId),
                                json::field("arguments", &Launch::arguments));
}

struct Diagnostic {
    std::string code;
    Severity severity = Severity::kInfo;
    std::string message;
    bool operator==(const Diagnostic&) const = default;
};
constexpr auto json_record(json::Is<Diagnostic>) {
    // The one record here declared with Ignore. Nested in Entry, which refuses unknown keys, it
    // puts both policies into one document.
    return json::record<Diagnostic>("Diagnostic", json::UnknownKeys::Ignore, json::field("code", &Diagnostic::code),
                                    json::field("severity", &Diagnostic::severity),
                                    json::field("message", &Diagnostic::message));
}

// One member of every kind.
struct Entry {
    std::string id;
    std::optional<std::string> profileId;
    std::uint32_t schemaVersion = 1;
    bool enabled = false;
    std::uint64_t size = 0;
    // An engaged 0 and an empty optional must stay distinct in JSON: the first is written as 0,
    // the second as null.
    std::optional<std::uint64_t> position;
    // The defaulted comparison covers this member too, so an Entry holding NaN would not even
    // equal itself.
    double ratio = 0;
    std::vector<std::string> tags;
    Launch launch;
    std::optional<Diagnostic> note;
    std::vector<Diagnostic> diagnostics;
    Health health = Health::kUnknown;
    std::optional<Method> method;
    // A std::map iterates in key order, which keeps the written text the same whatever the
    // insertion order.
    std::map<std::string, std::uint8_t> settings;
    bool operator==(const Entry&) const = default;
};
constexpr auto json_record(json::Is<Entry>) {
    using json::default_when_missing;
    using json::field;
    // The order of the fields is the order of the keys in the output. Three fields lack
    // default_when_missing: id, profileId and position. Of the four optional members, two carry
    // the flag and two do not, so both combinations are covered.
    return json::record<Entry>(
        "Entry", json::UnknownKeys::Refuse, field("id", &Entry::id), field("profileId", &Entry::profileId),
        field("schemaVersion", &Entry::schemaVersion, default_when_missing),
        field("enabled", &Entry::enabled, default_when_missing), field("size", &Entry::size, default_when_missing),
        field("position", &Entry::position), field("ratio", &Entry::ratio, default_when_missing),
        field("tags", &Entry::tags, default_when_missing), field("launch", &Entry::launch, default_when_missing),
        field("note", &Entry::note, default_when_missing),
        field("diagnostics", &Entry::diagnostics, default_when_missing),
        field("health", &Entry::health, default_when_missing), field("method", &Entry::method, default_when_missing),
        field("settings", &Entry::settings, default_when_missing));
}

}  // namespace tallowbox::json_test
