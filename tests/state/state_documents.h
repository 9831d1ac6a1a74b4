/*
 * Builds complete version 1 and version 2 state documents from shared profile and settings parts,
 * with the two installation shapes kept apart. Tests change a member of the returned value or dump
 * it and edit the text. The values are ordered_json, which keeps keys in the order written here,
 * and the text edits in other tests search for runs such as `"settings":{"theme"` that hold only
 * in that order.
 */
#pragma once
// Small state documents for tests, built as JSON values so each case changes one thing.

#include <string>

#include <nlohmann/json.hpp>

namespace tallowbox::testing {

inline nlohmann::ordered_json state_profile(const std::string& id, const std::string& game_id = "valheim") {
    // Lists are spelled with array() because the library guesses from braces alone: a braced list
    // made up of pairs that start with a string becomes an object, not an array.
    return {
        {"id", id},
        {"gameId", game_id},
        {"name", "Profile " + id},
        {"createdAt", "2026-12-01T10:00:00.000Z"},
        {"status", "draft"},
        {"installationId", nullptr},
        {"steamBuildId", "123"},
        {"productVersion", nullptr},
        {"mods", nlohmann::ordered_json::array({{{"packageId", "pkg"}, {"versionId", "1.0.0"}}})},
        {"loadOrder", nlohmann::ordered_json::array({"a.mod", "b.mod"})},
        {"runtimes", nlohmann::ordered_json::array({{{"runtimeId", "bepinex"}, {"versionRequirement", ">=5"}}})},
        {"launch", {{"targetId", nullptr}, {"arguments", nlohmann::ordered_json::array({"-console"})}}},
        {"settings", {{"fov", 90}, {"tag", "x"}, {"on", true}}},
    };
}

// `theme` has to stay first: text edits tell these settings by it from a profile's own, which
// start with `fov`.
inline nlohmann::ordered_json state_settings() {
    return {
        {"theme", "dark"},
        {"contextPanel", true},
        {"restoreWorkspace", false},
        {"profileDeleteSkipTyping", false},
        {"sharePlaytimeForCreatorRewards", true},
        {"installationOverrides", {{"valheim", "/games/Valheim"}}},
    };
}

inline nlohmann::ordered_json state_installation_v1() {
    return {{"id", "valheim-1"}, {"gameId", "valheim"}, {"path", "/games/Valheim"},
            {"store", "steam"},  {"version", "0.218"},  {"verifiedAt", nullptr}};
}

// Against version 1, `store` gives way to `source`, and `discoveryMethod`, `validationState` and
// `buildId` are added.
inline nlohmann::ordered_json state_installation_v2() {
    return {{"id", "valheim-1"},
            {"gameId", "valheim"},
            {"path", "/games/Valheim"},
            {"source", "steam"},
            {"discoveryMethod", "steam-registry"},
            {"validationState", "valid"},
            {"version", "0.218"},
            {"buildId", nullptr},
            {"verifiedAt", "2026-12-01T10:00:00.000Z"}};
}

inline nlohmann::ordered_json state_v1() {
    return {{"schemaVersion", 1},
            {"settings", state_settings()},
            {"lastGameId", "valheim"},
            {"installations", nlohmann::ordered_json::array({state_installation_v1()})},
            {"profiles", nlohmann::ordered_json::array({state_profile("p1")})}};
}

// Ids count from zero, so a count of 3 gives p0, p1 and p2; they must differ, as equal profile ids
// are refused. A count of 0 gives an empty list.
inline nlohmann::ordered_json state_v2(int profile_count = 1) {
    auto profiles = nlohmann::ordered_json::array();
    for (int i = 0; i < profile_count; ++i) profiles.push_back(state_profile("p" + std::to_string(i)));
    return {{"schemaVersion", 2},
            {"settings", state_settings()},
            {"lastGameId", nullptr},
            {"installations", nlohmann::ordered_json::array({state_installation_v2()})},
            {"profiles", std::move(profiles)}};
}

}  // namespace tallowbox::testing
