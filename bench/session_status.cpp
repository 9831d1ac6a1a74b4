// The valheim_session_status command, request line in and answer line out, on a live session whose
// BepInEx log has loaded 600 plugins, then 4 and 16 times as many (2,400 and 9,600; each line
// "Loading [<name> <version>]" among a few other lines per plugin, as BepInEx writes), all of them
// expected under their folders' spelling; against a plain parse of the same log in the same process:
// read the file, take each line's bracket, insert it lower-cased into a hash set. The rounds
// alternate the order of the steps; each line gives the median with the lowest and highest round,
// and the ratio round by round. The ratio stays flat as the plugins grow when the status is linear.

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/files/read_limited.h"
#include "core/text/unicode.h"
#include "platform/process_list.h"
#include "platform/services.h"
#include "support/command_line.h"
#include "support/timing.h"
#include "valheim/session/valheim_session.h"

namespace fs = std::filesystem;
using namespace tallowbox;

namespace {

constexpr int kRounds = 15;
constexpr int kPlugins = 600;
constexpr int kScales[] = {1, 4, 16};
constexpr std::uint32_t kGamePid = 4242;
constexpr std::uint64_t kGameStart = 5150;

// The game, running for as long as the benchmark does.
class RunningGame final : public platform::ProcessList {
public:
    platform::ProcessSnapshot snapshot() const override {
        return {{platform::ProcessEntry{.pid = kGamePid, .name = "valheim.exe", .start_time = kGameStart}}, {}, 1};
    }
};

std::string plugin_title(int i) { return "Bench Plugin " + std::to_string(i) + " Of Author" + std::to_string(i % 31); }

std::string bepinex_log(int plugins) {
    std::string log = "[Message:   BepInEx] BepInEx 5.4.22.0 - valheim.exe\r\n";
    for (int i = 0; i < plugins; ++i) {
        log += "[Info   :   BepInEx] Loading [" + plugin_title(i) + " 1." + std::to_string(i % 9) + ".0]\r\n";
        log += "[Info   :" + plugin_title(i) + "] Patching the game's methods, settings read.\r\n";
        log += "[Debug  :   BepInEx] Loaded plugin " + plugin_title(i) + " in 3 ms\r\n";
    }
    log += "[Message:   BepInEx] Chainloader startup complete\r\n";
    return log;
}

// The folders' spelling of the same plugins.
std::vector<std::string> expected_plugins(int plugins) {
    std::vector<std::string> names;
    for (int i = 0; i < plugins; ++i) {
        names.push_back("Bench_Plugin_" + std::to_string(i) + "_Of_Author" + std::to_string(i % 31));
    }
    return names;
}

// The plain parse: every line's bracket after "Loading [", lower-cased, into a set.
std::size_t parse_into_set(const fs::path& file) {
    auto text = read_file(file);
    if (!text) return 0;
    std::unordered_set<std::string> names;
    std::string_view rest = *text;
    constexpr std::string_view marker = "Loading [";
    while (!rest.empty()) {
        auto end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        auto at = line.find(marker);
        if (at == std::string_view::npos) continue;
        line.remove_prefix(at + marker.size());
        names.insert(to_lower_ascii(line.substr(0, line.find(']'))));
    }
    return names.size();
}

}  // namespace

int main() {
    const auto root = fs::temp_directory_path() / ("tallowbox-bench-session-" + std::to_string(::getpid()));
    const RunningGame game;
    platform::ScopedPlatform running_game({.processes = &game});
    bench::CommandLine commands(root / "data");
    const auto log = commands.storage().valheim.profiles_dir / "p1/BepInEx/LogOutput.log";
    const std::string request = R"({"id":1,"cmd":"valheim_session_status","args":{}})";

    for (int scale : kScales) {
        const int plugins = kPlugins * scale;
        fs::create_directories(log.parent_path());
        std::ofstream(log, std::ios::binary) << bepinex_log(plugins);
        auto session = std::make_shared<ValheimSession>();
        session->profile_id = "p1";
        session->profile_name = "Bench";
        session->log_path = log;
        session->output_log_path = log.parent_path().parent_path() / "session-output.log";
        session->expected_plugins = expected_plugins(plugins);
        session->process_id = kGamePid;
        session->process_start_time = kGameStart;
        session->mode = ValheimLaunchMode::kProfile;
        **commands.storage().valheim.session_slot.lock() = std::move(session);

        std::size_t answer_bytes = 0;
        auto [status, parse] = bench::alternating_rounds<2>(
            kRounds, [] {},
            {[&] { return (answer_bytes = commands.answer(request)) > 0; },
             [&] { return parse_into_set(log) == static_cast<std::size_t>(plugins); }});
        if (!status.ok() || !parse.ok()) {
            std::fprintf(stderr, "a step failed at %d plugins\n", plugins);
            fs::remove_all(root);
            return 1;
        }
        std::printf(
            "valheim_session_status, %d plugins expected and loaded (%zu answer bytes): median %s; "
            "log parsed into a set %s; ratio %s\n",
            plugins, answer_bytes, bench::in_ms(status).c_str(), bench::in_ms(parse).c_str(),
            bench::as_ratio(bench::ratios(status, parse)).c_str());
    }
    fs::remove_all(root);
    return 0;
}
