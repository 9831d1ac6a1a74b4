/*
 * Fills the state records from a parsed JSON tree and reports by a bool whether the tree has their
 * exact shape. Each record's decode names its keys in order, take_slots turns the record into one
 * pointer per key, and the read overloads convert each slot by the type of the field it goes to.
 * Lists call decode again for their records, so one call on the root walks the whole tree. The
 * first mismatch stops the && chain and leaves the output partly filled, so it is usable only
 * after true.
 */
#include "state/state_record_decoding.h"

#include <array>
#include <limits>

namespace tallowbox {
namespace {

using Json = nlohmann::json;

// One value per key, in declaration order; null pointers for keys the object form left out.
template <std::size_t N>
using Slots = std::array<const Json*, N>;

// The slots point into `value`, which must outlive them. The array form must hold exactly N
// elements, so there a null pointer cannot occur; the object form may leave keys out, and each
// reader decides what a null pointer means.
template <std::size_t N>
bool take_slots(const Json& value, const std::array<std::string_view, N>& keys, Slots<N>& slots) {
    slots.fill(nullptr);
    if (value.is_array()) {
        if (value.size() != N) return false;
        for (std::size_t i = 0; i < N; ++i) slots[i] = &value[i];
        return true;
    }
    if (!value.is_object()) return false;
    for (const auto& [key, member] : value.items()) {
        auto at = std::find(keys.begin(), keys.end(), key);
        // One unknown key refuses the whole record, so data the records have no field for is not
        // silently dropped.
        if (at == keys.end()) return false;
        slots[static_cast<std::size_t>(at - keys.begin())] = &member;
    }
    return true;
}

// A null pointer is refused, which is what makes a string field required.
bool read(const Json* value, std::string& out) {
    if (!value || !value->is_string()) return false;
    out = value->get<std::string>();
    return true;
}

// A left-out key and an explicit null both give an empty optional; in the array form the null has
// to be written to hold the place.
bool read(const Json* value, std::optional<std::string>& out) {
    if (!value || value->is_null()) {
        out.reset();
        return true;
    }
    if (!value->is_string()) return false;
    out = value->get<std::string>();
    return true;
}

bool read(const Json* value, bool& out) {
    if (!value || !value->is_boolean()) return false;
    out = value->get<bool>();
    return true;
}

// A boolean that takes its default when the object form leaves it out.
bool read_or(const Json* value, bool fallback, bool& out) {
    // Only a left-out key takes the fallback. An explicit null goes on to read and is refused.
    if (!value) {
        out = fallback;
        return true;
    }
    return read(value, out);
}

bool read(const Json* value, Scalar& out) {
    if (!value) return false;
    if (value->is_string()) {
        out = value->get<std::string>();
    } else if (value->is_number()) {
        // Integers become doubles too, so beyond 2^53 they may round: 9007199254740993 is kept as
        // 9007199254740992.
        out = value->get<double>();
    } else if (value->is_boolean()) {
        out = value->get<bool>();
    } else {
        return false;
    }
    return true;
}

// Declared ahead because the readers below call them before their definitions.
bool decode(const Json& value, ModReference& out);
bool decode(const Json& value, RuntimeReference& out);
bool decode(const Json& value, Launch& out);
bool decode(const Json& value, InstallationV1& out);
bool decode(const Json& value, InstallationV2& out);
bool decode(const Json& value, Profile& out);
bool decode(const Json& value, Settings& out);

bool read(const Json* value, Launch& out) { return value && decode(*value, out); }
bool read(const Json* value, Settings& out) { return value && decode(*value, out); }

// Strings go through read, any other element type through decode as a record. One bad element
// refuses the list, with the elements before it left in `out`.
template <class T>
bool read(const Json* value, std::vector<T>& out) {
    if (!value || !value->is_array()) return false;
    out.clear();
    out.reserve(value->size());
    for (const auto& element : *value) {
        T item{};
        if constexpr (std::is_same_v<T, std::string>) {
            if (!read(&element, item)) return false;
        } else {
            if (!decode(element, item)) return false;
        }
        out.push_back(std::move(item));
    }
    return true;
}

// The read overload for a standard type such as std::string must be declared above this template,
// since argument-dependent lookup would not find it here.
template <class T>
bool read(const Json* value, std::map<std::string, T>& out) {
    if (!value || !value->is_object()) return false;
    out.clear();
    for (const auto& [key, member] : value->items()) {
        T item{};
        if (!read(&member, item)) return false;
        out.emplace(key, std::move(item));
    }
    return true;
}

// Negative numbers and floats such as 1.0 are refused. The value is taken as 64 bits so the range
// is checked before narrowing: 4294967295 passes, 4294967296 does not.
bool read(const Json* value, std::uint32_t& out) {
    if (!value || !value->is_number_unsigned()) return false;
    auto number = value->get<std::uint64_t>();
    if (number > std::numeric_limits<std::uint32_t>::max()) return false;
    out = static_cast<std::uint32_t>(number);
    return true;
}

bool decode(const Json& value, ModReference& out) {
    // Uninitialised until take_slots fills it, so that call must stay first in the chain.
    Slots<2> s;
    return take_slots<2>(value, {"packageId", "versionId"}, s) && read(s[0], out.package_id) &&
           read(s[1], out.version_id);
}

bool decode(const Json& value, RuntimeReference& out) {
    Slots<2> s;
    return take_slots<2>(value, {"runtimeId", "versionRequirement"}, s) && read(s[0], out.runtime_id) &&
           read(s[1], out.version_requirement);
}

bool decode(const Json& value, Launch& out) {
    Slots<2> s;
    return take_slots<2>(value, {"targetId", "arguments"}, s) && read(s[0], out.target_id) &&
           read(s[1], out.arguments);
}

// An object without the two read_or keys still decodes, giving false for slot 3 and true for slot
// 4; the array form needs all six values.
bool decode(const Json& value, Settings& out) {
    Slots<6> s;
    return take_slots<6>(value,
                         {"theme", "contextPanel", "restoreWorkspace", "profileDeleteSkipTyping",
                          "sharePlaytimeForCreatorRewards", "installationOverrides"},
                         s) &&
           read(s[0], out.theme) && read(s[1], out.context_panel) && read(s[2], out.restore_workspace) &&
           read_or(s[3], false, out.profile_delete_skip_typing) &&
           read_or(s[4], true, out.share_playtime_for_creator_rewards) && read(s[5], out.installation_overrides);
}

// The key lists keep the versions apart: "source" is refused here, as "store" is in
// InstallationV2.
bool decode(const Json& value, InstallationV1& out) {
    Slots<6> s;
    return take_slots<6>(value, {"id", "gameId", "path", "store", "version", "verifiedAt"}, s) && read(s[0], out.id) &&
           read(s[1], out.game_id) && read(s[2], out.path) && read(s[3], out.store) && read(s[4], out.version) &&
           read(s[5], out.verified_at);
}

bool decode(const Json& value, InstallationV2& out) {
    Slots<9> s;
    return take_slots<9>(value,
                         {"id", "gameId", "path", "source", "discoveryMethod", "validationState", "version",
                          "buildId", "verifiedAt"},
                         s) &&
           read(s[0], out.id) && read(s[1], out.game_id) && read(s[2], out.path) && read(s[3], out.source) &&
           read(s[4], out.discovery_method) && read(s[5], out.validation_state) && read(s[6], out.version) &&
           read(s[7], out.build_id) && read(s[8], out.verified_at);
}

// Slot numbers follow the key list: "mods" is s[8] and "loadOrder" s[9]. A key inserted earlier
// shifts every later index, and also changes which array forms decode.
bool decode(const Json& value, Profile& out) {
    Slots<13> s;
    return take_slots<13>(value,
                          {"id", "gameId", "name", "createdAt", "status", "installationId", "steamBuildId",
                           "productVersion", "mods", "loadOrder", "runtimes", "launch", "settings"},
                          s) &&
           read(s[0], out.id) && read(s[1], out.game_id) && read(s[2], out.name) && read(s[3], out.created_at) &&
           read(s[4], out.status) && read(s[5], out.installation_id) && read(s[6], out.steam_build_id) &&
           read(s[7], out.product_version) && read(s[8], out.mods) && read(s[9], out.load_order) &&
           read(s[10], out.runtimes) && read(s[11], out.launch) && read(s[12], out.settings);
}

// The root must be an object, although the records inside it may be arrays. The version number is
// stored but not compared with State, so choosing the matching type is up to the caller.
template <class State>
bool decode_state(const Json& root, State& out) {
    Slots<5> s;
    return root.is_object() &&
           take_slots<5>(root, {"schemaVersion", "settings", "lastGameId", "installations", "profiles"}, s) &&
           read(s[0], out.schema_version) && read(s[1], out.settings) && read(s[2], out.last_game_id) &&
           read(s[3], out.installations) && read(s[4], out.profiles);
}

}  // namespace

bool decode_app_state(const nlohmann::json& root, AppStateV1& out) { return decode_state(root, out); }
bool decode_app_state(const nlohmann::json& root, AppStateV2& out) { return decode_state(root, out); }

}  // namespace tallowbox
