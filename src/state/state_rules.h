#pragma once
// The native side's own rules for a decoded state document: value sets of installations, the
// document limits and the profile checks. Each answers the fixed message of its class, or nothing.
// The rules read member names only, so they judge the decoded records and, alike, views of the
// text with the same member names (state_fast_validation.cpp).

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "core/text/unicode.h"
#include "state/state_records.h"

namespace tallowbox {

inline constexpr std::string_view kStateStructureMessage = "Invalid state file structure. Original data was preserved.";
inline constexpr std::string_view kStateVersionMessage = "Unsupported state version. Original data was preserved.";
inline constexpr std::string_view kStateLimitsMessage = "Invalid settings, installation, or profile limit.";
inline constexpr std::string_view kStateProfileMessage = "Invalid draft profile.";

inline constexpr std::size_t kMaxProfiles = 1000;
inline constexpr std::size_t kMaxOverrideBytes = 16'384;
inline constexpr std::size_t kMaxProfileNameChars = 60;

namespace state_rules {

inline constexpr std::array<std::string_view, 3> kStoresV1 = {"steam", "gog", "manual"};
inline constexpr std::array<std::string_view, 4> kSourcesV2 = {"steam", "gog", "manual", "unknown"};
inline constexpr std::array<std::string_view, 3> kValidationStatesV2 = {"valid", "incomplete", "unknown"};
inline constexpr std::string_view kAcceptedTheme = "dark";
inline constexpr std::string_view kAcceptedProfileStatus = "draft";

template <std::size_t N>
bool is_one_of(std::string_view value, const std::array<std::string_view, N>& accepted) {
    return std::find(accepted.begin(), accepted.end(), value) != accepted.end();
}

// A version 1 installation names its store; a version 2 one its source and validation state.
bool installation_passes(const auto& installation) {
    if (installation.id.empty() || installation.game_id.empty() || installation.path.empty()) return false;
    if constexpr (requires { installation.store; }) {
        return is_one_of(installation.store, kStoresV1);
    } else {
        return is_one_of(installation.source, kSourcesV2) &&
               is_one_of(installation.validation_state, kValidationStatesV2);
    }
}

// Unicode scalar values in valid UTF-8: every byte that is not a continuation byte starts one.
inline std::size_t count_scalar_values(std::string_view text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool within_limits(const auto& state) {
    if (state.settings.theme != kAcceptedTheme) return false;
    for (const auto& installation : state.installations) {
        if (!installation_passes(installation)) return false;
    }
    if (state.profiles.size() > kMaxProfiles) return false;
    return std::all_of(state.settings.installation_overrides.begin(), state.settings.installation_overrides.end(),
                       [](const auto& entry) { return entry.second.size() <= kMaxOverrideBytes; });
}

bool profile_passes(const auto& profile) {
    return !profile.id.empty() && !profile.game_id.empty() && !is_blank(profile.name) &&
           count_scalar_values(profile.name) <= kMaxProfileNameChars && profile.status == kAcceptedProfileStatus;
}

// Profile ids are unique across the whole document, whatever the profiles' games.
bool profiles_pass(const auto& profiles) {
    std::unordered_set<std::string_view> seen_ids;
    for (const auto& profile : profiles) {
        if (!profile_passes(profile) || !seen_ids.insert(profile.id).second) return false;
    }
    return true;
}

}  // namespace state_rules

// Limits first (theme, installations, profile count, override lengths), then profiles, so a
// document that breaks both kinds of rule gets the limits message.
std::optional<std::string_view> check_state_rules_of(const auto& state) {
    if (!state_rules::within_limits(state)) return kStateLimitsMessage;
    if (!state_rules::profiles_pass(state.profiles)) return kStateProfileMessage;
    return std::nullopt;
}

std::optional<std::string_view> check_state_rules(const StateDocument& document);

}  // namespace tallowbox
