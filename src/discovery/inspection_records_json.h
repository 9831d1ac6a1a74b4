/*
 * Describes the shared inspection records to the JSON library as constexpr tables that tie a key
 * to a member pointer. The json_record overloads are told apart by their json::Is tag. A record
 * that holds others, such as GameInstallation with its validation, names only the member, and the
 * nested type is described by its own overload. Enumeration members rely in the same way on the
 * json_wire_names overloads.
 */
#pragma once
// The JSON forms of the shared inspection records: keys in declaration order, absent optional
// values as null, enumerations as their wire strings. Every record reads back from either the
// object or the array form; keys a record does not know are ignored.

#include <string>
#include <string_view>

#include "discovery/inspection_records.h"
#include "json/json.h"

namespace tallowbox {

// The compiler checks the member pointers but not the key strings: a renamed member fails to build
// here, while a changed key silently changes the JSON form.
constexpr auto json_record(json::Is<Diagnostic>) {
    using json::field;
    return json::record<Diagnostic>("Diagnostic", json::UnknownKeys::Ignore, field("code", &Diagnostic::code),
                                    field("severity", &Diagnostic::severity), field("message", &Diagnostic::message));
}

constexpr auto json_record(json::Is<VersionSignal>) {
    using json::field;
    // All three members are strings, so in the array form a changed order would still read without
    // a type error and put values into the wrong members.
    return json::record<VersionSignal>("VersionSignal", json::UnknownKeys::Ignore, field("kind", &VersionSignal::kind),
                                       field("value", &VersionSignal::value), field("source", &VersionSignal::source));
}

constexpr auto json_record(json::Is<InstallationValidation>) {
    using json::field;
    using R = InstallationValidation;
    return json::record<R>("InstallationValidation", json::UnknownKeys::Ignore, field("state", &R::state),
                           field("markersFound", &R::markers_found), field("markersMissing", &R::markers_missing),
                           field("diagnostics", &R::diagnostics));
}

constexpr auto json_record(json::Is<GameInstallation>) {
    using json::field;
    using R = GameInstallation;
    // With no version or build id, null still takes their places, which keeps verifiedAt the
    // twelfth value of the array form.
    return json::record<R>("GameInstallation", json::UnknownKeys::Ignore, field("id", &R::id),
                           field("gameId", &R::game_id), field("path", &R::path), field("source", &R::source),
                           field("discoveryMethod", &R::discovery_method), field("validation", &R::validation),
                           field("version", &R::version), field("buildId", &R::build_id),
                           field("versionSignals", &R::version_signals), field("executables", &R::executables),
                           field("dataPaths", &R::data_paths), field("verifiedAt", &R::verified_at));
}

constexpr auto json_record(json::Is<LoadOrderEntry>) {
    using json::field;
    using R = LoadOrderEntry;
    // An entry left at its defaults has position 0, an empty raw, null for moduleFilename and
    // diagnostic, and "malformed" as its state.
    return json::record<R>("LoadOrderEntry", json::UnknownKeys::Ignore, field("position", &R::position),
                           field("raw", &R::raw), field("moduleFilename", &R::module_filename),
                           field("state", &R::state), field("diagnostic", &R::diagnostic));
}

constexpr auto json_record(json::Is<LoadOrderInspection>) {
    using json::field;
    using R = LoadOrderInspection;
    // The status here and the state of an entry are different enumerations, though both can travel
    // as "malformed".
    return json::record<R>("LoadOrderInspection", json::UnknownKeys::Ignore, field("path", &R::path),
                           field("status", &R::status), field("entries", &R::entries),
                           field("diagnostics", &R::diagnostics));
}

constexpr auto json_record(json::Is<NativeExtension>) {
    using json::field;
    // The phase is a plain string, not an enumeration, so this table does not hold it to fixed
    // values.
    return json::record<NativeExtension>("NativeExtension", json::UnknownKeys::Ignore,
                                         field("phase", &NativeExtension::phase),
                                         field("path", &NativeExtension::path));
}

constexpr auto json_record(json::Is<InstalledMod>) {
    using json::field;
    using R = InstalledMod;
    // A loadOrderPosition of null differs from 0, which is a real position, so readers must keep
    // the two apart.
    return json::record<R>("InstalledMod", json::UnknownKeys::Ignore, field("id", &R::id),
                           field("displayName", &R::display_name), field("location", &R::location),
                           field("moduleFilename", &R::module_filename), field("source", &R::source),
                           field("enabled", &R::enabled), field("loadOrderPosition", &R::load_order_position),
                           field("runtimeRequirements", &R::runtime_requirements),
                           field("nativeExtensions", &R::native_extensions), field("diagnostics", &R::diagnostics));
}

constexpr auto json_record(json::Is<RuntimeLogSource>) {
    using json::field;
    using R = RuntimeLogSource;
    return json::record<R>("RuntimeLogSource", json::UnknownKeys::Ignore, field("id", &R::id),
                           field("displayName", &R::display_name), field("path", &R::path),
                           field("format", &R::format));
}

constexpr auto json_record(json::Is<RuntimeComponent>) {
    using json::field;
    using R = RuntimeComponent;
    // Nothing here ties detected to health: a component left at its defaults writes detected as
    // false with health "unknown", not "not-detected".
    return json::record<R>("RuntimeComponent", json::UnknownKeys::Ignore, field("id", &R::id),
                           field("displayName", &R::display_name), field("kind", &R::kind),
                           field("detected", &R::detected), field("version", &R::version),
                           field("versionSignals", &R::version_signals), field("location", &R::location),
                           field("health", &R::health), field("dependencies", &R::dependencies),
                           field("logSources", &R::log_sources), field("diagnostics", &R::diagnostics));
}

}  // namespace tallowbox
