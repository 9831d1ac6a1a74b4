#include "state/state_rules.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_set>

#include "core/text/unicode.h"

namespace tallowbox {
namespace {

constexpr std::array<std::string_view, 3> kStoresV1 = {"steam", "gog", "manual"};
constexpr std::array<std::string_view, 4> kSourcesV2 = {"steam", "gog", "manual", "unknown"};
constexpr std::array<std::string_view, 3> kValidationStatesV2 = {"valid", "incomplete", "unknown"};
constexpr std::string_view kAcceptedTheme = "dark";
constexpr std::string_view kAcceptedProfileStatus = "draft";

template <std::size_t N>
bool is_one_of(std::string_view value, const std::array<std::string_view, N>& accepted) {
    return std::find(accepted.begin(), accepted.end(), value) != accepted.end();
}

bool has_identity(const auto& installation) {
    return !installation.id.empty() && !installation.game_id.empty() && !installation.path.empty();
}

bool installation_passes(const InstallationV1& installation) {
    return has_identity(installation) && is_one_of(installation.store, kStoresV1);
}

bool installation_passes(const InstallationV2& installation) {
    return has_identity(installation) && is_one_of(installation.source, kSourcesV2) &&
           is_one_of(installation.validation_state, kValidationStatesV2);
}

// Unicode scalar values in valid UTF-8: every byte that is not a continuation byte starts one.
std::size_t count_scalar_values(std::string_view text) {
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

bool profile_passes(const Profile& profile) {
    return !profile.id.empty() && !profile.game_id.empty() && !is_blank(profile.name) &&
           count_scalar_values(profile.name) <= kMaxProfileNameChars && profile.status == kAcceptedProfileStatus;
}

// Profile ids are unique across the whole document, whatever the profiles' games.
bool profiles_pass(const std::vector<Profile>& profiles) {
    std::unordered_set<std::string_view> seen_ids;
    for (const auto& profile : profiles) {
        if (!profile_passes(profile) || !seen_ids.insert(profile.id).second) return false;
    }
    return true;
}

}  // namespace

std::optional<std::string_view> check_state_rules(const StateDocument& document) {
    return std::visit(
        [](const auto& state) -> std::optional<std::string_view> {
            if (!within_limits(state)) return kStateLimitsMessage;
            if (!profiles_pass(state.profiles)) return kStateProfileMessage;
            return std::nullopt;
        },
        document);
}

}  // namespace tallowbox
