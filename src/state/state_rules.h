#pragma once
// The native side's own rules for a decoded state document: value sets of installations, the
// document limits and the profile checks. Each answers the fixed message of its class, or nothing.

#include <cstddef>
#include <optional>
#include <string_view>

#include "state/state_records.h"

namespace tallowbox {

inline constexpr std::string_view kStateStructureMessage = "Invalid state file structure. Original data was preserved.";
inline constexpr std::string_view kStateVersionMessage = "Unsupported state version. Original data was preserved.";
inline constexpr std::string_view kStateLimitsMessage = "Invalid settings, installation, or profile limit.";
inline constexpr std::string_view kStateProfileMessage = "Invalid draft profile.";

inline constexpr std::size_t kMaxProfiles = 1000;
inline constexpr std::size_t kMaxOverrideBytes = 16'384;
inline constexpr std::size_t kMaxProfileNameChars = 60;

// Limits first (theme, installations, profile count, override lengths), then profiles, so a
// document that breaks both kinds of rule gets the limits message.
std::optional<std::string_view> check_state_rules(const StateDocument& document);

}  // namespace tallowbox
