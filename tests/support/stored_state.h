#pragma once
// A state file as the page stores it, naming game installations.

#include <string>
#include <utility>
#include <vector>

namespace tallowbox::testing {

// A schema 2 state text with one installation per (game id, folder), no profiles, and the chosen
// folders given as installation overrides.
inline std::string state_with_installations(const std::vector<std::pair<std::string, std::string>>& installations,
                                            const std::vector<std::pair<std::string, std::string>>& overrides = {}) {
    std::string chosen;
    for (const auto& [game_id, folder] : overrides) {
        if (!chosen.empty()) chosen += ",";
        chosen += "\"" + game_id + "\":\"" + folder + "\"";
    }
    std::string listed;
    int id = 0;
    for (const auto& [game_id, folder] : installations) {
        if (!listed.empty()) listed += ",";
        listed += R"({"id":"i)" + std::to_string(id++) + R"(","gameId":")" + game_id + R"(","path":")" + folder +
                  R"(","source":"steam","discoveryMethod":"steam-library","validationState":"valid",)"
                  R"("version":null,"buildId":null,"verifiedAt":"2026-12-01T10:00:00.000Z"})";
    }
    return R"({"schemaVersion":2,"settings":{"theme":"dark","contextPanel":true,"restoreWorkspace":false,)"
           R"("installationOverrides":{)" +
           chosen + R"(}},"lastGameId":null,"installations":[)" + listed + R"(],"profiles":[]})";
}

}  // namespace tallowbox::testing
