// Decoding a 4 MiB state-shaped document through the field-table record reader, from text and
// from a value parsed earlier, against a plain nlohmann parse of the same text in the same run.
// Prints the ratios; lower is better.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "json/json.h"
#include "json/test_records.h"

namespace bench {

using namespace tallowbox;
using Clock = std::chrono::steady_clock;

using json_test::Launch;
using json_test::ModReference;

// The optional members take the nulls that state_document writes for installationId and
// productVersion, and settings keeps each entry as a json::Value because its entries mix a number,
// a boolean and a string.
struct Profile {
    std::string id, gameId, name, createdAt, status;
    std::optional<std::string> installationId, steamBuildId, productVersion;
    std::vector<ModReference> mods;
    std::vector<std::string> loadOrder;
    Launch launch;
    std::map<std::string, json::Value> settings;
};
// Ties each JSON key to the member it fills. Unknown keys are refused, so a key added to
// state_document needs a field here too, or the timed reads fail and abort the run.
constexpr auto json_record(json::Is<Profile>) {
    using json::field;
    return json::record<Profile>(
        "Profile", json::UnknownKeys::Refuse, field("id", &Profile::id), field("gameId", &Profile::gameId),
        field("name", &Profile::name), field("createdAt", &Profile::createdAt), field("status", &Profile::status),
        field("installationId", &Profile::installationId), field("steamBuildId", &Profile::steamBuildId),
        field("productVersion", &Profile::productVersion), field("mods", &Profile::mods),
        field("loadOrder", &Profile::loadOrder), field("launch", &Profile::launch),
        field("settings", &Profile::settings));
}

struct State {
    std::uint32_t schemaVersion = 0;
    std::vector<Profile> profiles;
};
constexpr auto json_record(json::Is<State>) {
    return json::record<State>("State", json::UnknownKeys::Refuse, json::field("schemaVersion", &State::schemaVersion),
                               json::field("profiles", &State::profiles));
}

// Builds the text profile by profile. The size is checked only before each one, so the result runs
// past target_bytes by at most one profile and the closing brackets; a target of 0 gives an empty
// profiles array.
std::string state_document(std::size_t target_bytes) {
    std::string text = R"({"schemaVersion":2,"profiles":[)";
    for (int p = 0; text.size() < target_bytes; ++p) {
        if (p > 0) text += ',';
        std::string id = "profile-" + std::to_string(p);
        text += R"({"id":")" + id + R"(","gameId":"kenshi","name":"Profile \u00e9 )" + std::to_string(p) +
                R"(","createdAt":"2026-12-14T05:00:00.000Z","status":"ready","installationId":null,)"
                R"("steamBuildId":"1234567","productVersion":null,"mods":[)";
        for (int m = 0; m < 40; ++m) {
            if (m > 0) text += ',';
            text += R"({"packageId":"package-)" + std::to_string(m) + R"(","versionId":"1.0.)" + std::to_string(m) +
                    "\"}";
        }
        text += R"(],"loadOrder":[)";
        // The comma belongs to the prefix of every entry but the first: m = 0 adds "Mod 0.mod", m
        // = 1 adds ,"Mod 1.mod".
        for (int m = 0; m < 40; ++m) text += (m > 0 ? ",\"Mod " : "\"Mod ") + std::to_string(m) + ".mod\"";
        text += R"(],"launch":{"targetId":null,"arguments":["-x","--fast"]},)"
                R"("settings":{"volume":0.75,"windowed":true,"lang":"en"}})";
    }
    return text + "]}";
}

// Keeps the fastest of five runs, since interruptions and cold caches only add time. What run()
// creates and drops is destroyed before the clock is read again, so freeing it counts too.
template <class F>
double best_seconds(F&& run) {
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
        auto start = Clock::now();
        run();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

}  // namespace bench

int main() {
    using namespace bench;
    const std::string text = state_document(4u << 20);
    // Collects a size from every run and is printed at the end, so the compiler cannot drop the
    // decoding as unused.
    std::size_t sink = 0;
    double baseline = best_seconds([&] { sink += nlohmann::json::parse(text).size(); });
    double from_text = best_seconds([&] {
        auto state = json::read_text<State>(text);
        // A failed read may stop early and would pass for a fast one, so it ends the program
        // instead.
        if (!state) std::abort();
        sink += state->profiles.size();
    });
    // Parsed once, outside the timing, and read again in all five rounds.
    auto parsed = json::parse(text);
    if (!parsed) return 1;
    double from_value = best_seconds([&] {
        auto state = json::read_value<State>(*parsed);
        if (!state) std::abort();
        sink += state->profiles.size();
    });
    std::printf("document: %zu bytes, %zu profile reads\n", text.size(), sink);
    std::printf("nlohmann parse:          %.1f ms\n", baseline * 1e3);
    // Both ratios divide by the plain parse: 30 ms against a 20 ms baseline prints 1.50.
    std::printf("record read from text:   %.1f ms  ratio %.2f\n", from_text * 1e3, from_text / baseline);
    std::printf("record read from value:  %.1f ms  ratio %.2f (parse excluded)\n", from_value * 1e3,
                from_value / baseline);
    return 0;
}
