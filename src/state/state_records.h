#pragma once
// The persisted model of the state document. The page builds, migrates and writes it; the native
// side only decodes it to decide whether a text may be stored, and never writes these records.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tallowbox {

struct Settings {
    std::string theme;
    bool context_panel = false;
    bool restore_workspace = false;
    bool profile_delete_skip_typing = false;         // absent means false
    bool share_playtime_for_creator_rewards = true;  // absent means true (an opt-out)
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

struct InstallationV2 {
    std::string id;
    std::string game_id;
    std::string path;
    std::string source;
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
using Scalar = std::variant<std::string, double, bool>;

struct Profile {
    std::string id;
    std::string game_id;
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

}  // namespace tallowbox
