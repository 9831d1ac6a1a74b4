/*
 * Holds the C++ shape of both schema versions of the document and, for each record, a table that
 * ties JSON keys to members. validate_state_json reads the schema version from the root, decodes
 * into AppStateV1 or AppStateV2, and keeps the result as a StateDocument for the rule checks. The
 * tables nest by type: a state leads to Settings, its installations and Profile, and Profile leads
 * on to its own parts. Scalar has a Codec instead of a table, since its JSON form is a bare value.
 * The templates in state_rules.h read members by name, so renaming one affects them too.
 */
#pragma once
// The persisted model of the state document. The page builds, migrates and writes it; the native
// side only decodes it to decide whether a text may be stored. Every record refuses unknown keys
// and reads its object form or its array form (fields by position, optional ones included).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "json/json.h"

namespace tallowbox {

struct Settings {
    // Any string decodes, but the rules accept only "dark"; another value fails the whole document
    // with the limits message.
    std::string theme;
    bool context_panel = false;
    bool restore_workspace = false;
    bool profile_delete_skip_typing = false;                    // absent means false
    bool share_playtime_for_creator_rewards = true;             // absent means true (an opt-out)
    // The limit on a folder is counted in bytes, not characters: 16,384 bytes pass and 16,385 fail
    // the limits check.
    std::map<std::string, std::string> installation_overrides;  // game id -> folder
};

// `store` and the other word-like fields are plain text: the decoder takes any string and the
// validation restricts the values.
struct InstallationV1 {
    std::string id;
    std::string game_id;
    std::string path;
    std::string store;
    std::optional<std::string> version;
    std::optional<std::string> verified_at;
};

// The rules tell the two installation records apart by whether a member called store exists.
// Adding one here would send this record down the version 1 branch, and source and
// validation_state would no longer be checked.
struct InstallationV2 {
    std::string id;
    std::string game_id;
    std::string path;
    std::string source;
    // The rules do not restrict this one, unlike source and validation_state beside it.
    std::string discovery_method;
    std::string validation_state;
    std::optional<std::string> version;
    std::optional<std::string> build_id;
    std::string verified_at;
};

struct ModReference {
    std::string package_id;
    std::string version_id;
};

struct RuntimeReference {
    std::string runtime_id;
    std::string version_requirement;
};

struct Launch {
    std::optional<std::string> target_id;
    std::vector<std::string> arguments;
};

// One value of a profile's settings map: text, number or boolean (tried in that order).
struct Scalar {
    std::variant<std::string, double, bool> value;
};

struct Profile {
    std::string id;
    std::string game_id;
    // Must not be blank and may have at most 60 Unicode scalar values, so sixty two-byte letters
    // pass although they take 120 bytes.
    std::string name;
    std::string created_at;
    std::string status;
    std::optional<std::string> installation_id;
    std::optional<std::string> steam_build_id;
    std::optional<std::string> product_version;
    std::vector<ModReference> mods;
    std::vector<std::string> load_order;
    std::vector<RuntimeReference> runtimes;
    Launch launch;
    std::map<std::string, Scalar> settings;
};

struct AppStateV1 {
    std::uint32_t schema_version = 1;
    Settings settings;
    std::optional<std::string> last_game_id;
    std::vector<InstallationV1> installations;
    // More than 1000 entries give the limits message and not the profile one, because the count is
    // checked before any profile is looked at.
    std::vector<Profile> profiles;
};

struct AppStateV2 {
    std::uint32_t schema_version = 2;
    Settings settings;
    std::optional<std::string> last_game_id;
    std::vector<InstallationV2> installations;
    std::vector<Profile> profiles;
};

// A decoded state document, tagged by its schema version.
using StateDocument = std::variant<AppStateV1, AppStateV2>;

// ---- field tables, in declaration order (also the order of the array form) ----------------------

constexpr auto json_record(json::Is<Settings>) {
    // The Is<Settings> parameter selects the overload and lets argument-dependent lookup find it
    // in the record's namespace. The array form ["dark",false,true,false,true,{}] sets
    // context_panel to false and restore_workspace to true. Swapping those two lines would still
    // decode such an array, but with the two values exchanged.
    return json::record<Settings>(
        "Settings", json::UnknownKeys::Refuse, json::field("theme", &Settings::theme),
        json::field("contextPanel", &Settings::context_panel),
        json::field("restoreWorkspace", &Settings::restore_workspace),
        json::field("profileDeleteSkipTyping", &Settings::profile_delete_skip_typing, json::default_when_missing),
        json::field("sharePlaytimeForCreatorRewards", &Settings::share_playtime_for_creator_rewards,
                    json::default_when_missing),
        json::field("installationOverrides", &Settings::installation_overrides));
}

constexpr auto json_record(json::Is<InstallationV1>) {
    return json::record<InstallationV1>(
        "InstallationV1", json::UnknownKeys::Refuse, json::field("id", &InstallationV1::id),
        json::field("gameId", &InstallationV1::game_id), json::field("path", &InstallationV1::path),
        json::field("store", &InstallationV1::store), json::field("version", &InstallationV1::version),
        json::field("verifiedAt", &InstallationV1::verified_at));
}

// In the array form verifiedAt is the ninth element even when version and buildId are empty,
// because optional fields keep their places.
constexpr auto json_record(json::Is<InstallationV2>) {
    return json::record<InstallationV2>(
        "InstallationV2", json::UnknownKeys::Refuse, json::field("id", &InstallationV2::id),
        json::field("gameId", &InstallationV2::game_id), json::field("path", &InstallationV2::path),
        json::field("source", &InstallationV2::source),
        json::field("discoveryMethod", &InstallationV2::discovery_method),
        json::field("validationState", &InstallationV2::validation_state),
        json::field("version", &InstallationV2::version), json::field("buildId", &InstallationV2::build_id),
        json::field("verifiedAt", &InstallationV2::verified_at));
}

constexpr auto json_record(json::Is<ModReference>) {
    return json::record<ModReference>("ModReference", json::UnknownKeys::Refuse,
                                      json::field("packageId", &ModReference::package_id),
                                      json::field("versionId", &ModReference::version_id));
}

constexpr auto json_record(json::Is<RuntimeReference>) {
    return json::record<RuntimeReference>("RuntimeReference", json::UnknownKeys::Refuse,
                                          json::field("runtimeId", &RuntimeReference::runtime_id),
                                          json::field("versionRequirement", &RuntimeReference::version_requirement));
}

constexpr auto json_record(json::Is<Launch>) {
    return json::record<Launch>("Launch", json::UnknownKeys::Refuse, json::field("targetId", &Launch::target_id),
                                json::field("arguments", &Launch::arguments));
}

constexpr auto json_record(json::Is<Profile>) {
    return json::record<Profile>(
        "Profile", json::UnknownKeys::Refuse, json::field("id", &Profile::id), json::field("gameId", &Profile::game_id),
        json::field("name", &Profile::name), json::field("createdAt", &Profile::created_at),
        json::field("status", &Profile::status), json::field("installationId", &Profile::installation_id),
        json::field("steamBuildId", &Profile::steam_build_id), json::field("productVersion", &Profile::product_version),
        json::field("mods", &Profile::mods), json::field("loadOrder", &Profile::load_order),
        json::field("runtimes", &Profile::runtimes), json::field("launch", &Profile::launch),
        json::field("settings", &Profile::settings));
}

// An array root never gets as far as this table through validate_state_json, which first looks up
// schemaVersion as an object member and fails when there is none.
constexpr auto json_record(json::Is<AppStateV1>) {
    return json::record<AppStateV1>(
        "AppStateV1", json::UnknownKeys::Refuse, json::field("schemaVersion", &AppStateV1::schema_version),
        json::field("settings", &AppStateV1::settings), json::field("lastGameId", &AppStateV1::last_game_id),
        json::field("installations", &AppStateV1::installations), json::field("profiles", &AppStateV1::profiles));
}

constexpr auto json_record(json::Is<AppStateV2>) {
    return json::record<AppStateV2>(
        "AppStateV2", json::UnknownKeys::Refuse, json::field("schemaVersion", &AppStateV2::schema_version),
        json::field("settings", &AppStateV2::settings), json::field("lastGameId", &AppStateV2::last_game_id),
        json::field("installations", &AppStateV2::installations), json::field("profiles", &AppStateV2::profiles));
}

}  // namespace tallowbox

// A settings value is the first of text, number and boolean that the JSON value is.
template <>
struct tallowbox::json::Codec<tallowbox::Scalar> {
    static bool decode(DecodeContext& ctx, const Value& v, Scalar& out) {
        switch (v.kind()) {
            case Value::Kind::String: out.value = v.string(); return true;
            // The cast is needed because the variant has no integer alternative and its converting
            // assignment does not accept a narrowing from a 64-bit integer to double. Above 2^53
            // the value may be rounded: 9007199254740993 becomes 9007199254740992.
            case Value::Kind::Unsigned: out.value = static_cast<double>(v.unsigned_integer()); return true;
            case Value::Kind::Signed: out.value = static_cast<double>(v.signed_integer()); return true;
            case Value::Kind::Float: out.value = v.floating(); return true;
            case Value::Kind::Boolean: out.value = v.boolean(); return true;
            // Null, arrays and objects end here, so a settings entry cannot be null.
            default: return ctx.fail("data did not match any variant of untagged enum Scalar", v);
        }
    }
    static void write(Writer& w, const Scalar& scalar) {
        // The alternative held picks the codec, so the value is written bare, with no tag. A
        // number that was read as an integer goes out through the double codec.
        std::visit([&](const auto& value) { Codec<std::decay_t<decltype(value)>>::write(w, value); }, scalar.value);
    }
};
