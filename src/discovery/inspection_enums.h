/*
 * Pairs each enumeration with a constexpr json_wire_names overload, chosen by its json::Is tag.
 * The enumerators have no explicit values, so they count from 0 and the string at the same index
 * is theirs. A new, removed or moved enumerator needs the same edit in its array.
 */
#pragma once
// The enumerations of the inspection records (inspection_records.h) that both games' inspections
// fill, with the wire strings they travel as, in the declaration order of the enumerators.

#include <array>
#include <string_view>

#include "json/codec.h"

namespace tallowbox {

enum class RuntimeKind { kBaseGame, kFramework };
// Zero is kHealthy, so a record that means "not known yet" has to start from kUnknown explicitly.
enum class RuntimeHealth { kHealthy, kDisabled, kIncomplete, kNotDetected, kUnknown };
enum class LoadOrderStatus { kClean, kMissing, kMalformed };
enum class ValidationState { kValid, kInvalid, kIncomplete, kUnknown };
enum class DiagnosticSeverity { kInfo, kWarning, kError };
enum class InstallationSource { kSteam, kGog, kManual, kUnknown };
enum class LoadOrderEntryState { kResolved, kUnknown, kMalformed };
enum class ModSource { kNative, kSteamWorkshop };

constexpr std::array<std::string_view, 2> json_wire_names(json::Is<RuntimeKind>) { return {"base-game", "framework"}; }
// kNotDetected is 3, so its string is the fourth, "not-detected". An array one string short would
// still compile, with an empty last view.
constexpr std::array<std::string_view, 5> json_wire_names(json::Is<RuntimeHealth>) {
    return {"healthy", "disabled", "incomplete", "not-detected", "unknown"};
}
constexpr std::array<std::string_view, 3> json_wire_names(json::Is<LoadOrderStatus>) {
    return {"clean", "missing", "malformed"};
}
constexpr std::array<std::string_view, 4> json_wire_names(json::Is<ValidationState>) {
    return {"valid", "invalid", "incomplete", "unknown"};
}
constexpr std::array<std::string_view, 3> json_wire_names(json::Is<DiagnosticSeverity>) {
    return {"info", "warning", "error"};
}
constexpr std::array<std::string_view, 4> json_wire_names(json::Is<InstallationSource>) {
    return {"steam", "gog", "manual", "unknown"};
}
constexpr std::array<std::string_view, 3> json_wire_names(json::Is<LoadOrderEntryState>) {
    return {"resolved", "unknown", "malformed"};
}
constexpr std::array<std::string_view, 2> json_wire_names(json::Is<ModSource>) { return {"native", "steam-workshop"}; }

}  // namespace tallowbox
