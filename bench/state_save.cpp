// save_state of a 1,000-profile document (about 1 MB) against writing the same bytes with
// write + fsync + rename + fsync of the folder, measured in the same run. Prints both medians and
// their ratio.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/app_storage.h"
#include "state/state_file.h"

using namespace tallowbox;
using Clock = std::chrono::steady_clock;
using Json = nlohmann::ordered_json;

namespace {

// Builds one synthetic state document in memory, then times two ways of putting its bytes on disk
// in the same fresh temporary folder. The text is serialised once, before the rounds, so neither
// time includes building JSON. The state is loaded from the new folder first; each round then
// times the baseline and the save, and the two sample lists are reduced to medians. A save that
// reports failure aborts the run instead of leaving a sample.
Json profile(int index) {
    auto id = "profile-" + std::to_string(index);
    Json mods = Json::array();
    Json load_order = Json::array();
    for (int m = 0; m < 6; ++m) {
        // The remainder makes profiles share packages: profiles 5 and 102 both name
        // "creator-2/package-5" when m is 2.
        auto package = "creator-" + std::to_string(m) + "/package-" + std::to_string(index % 97);
        mods.push_back({{"packageId", package}, {"versionId", "1." + std::to_string(m) + ".0"}});
        load_order.push_back(package + ".mod");
    }
    return {{"id", id},
            {"gameId", index % 2 ? "valheim" : "kenshi"},
            {"name", "Profile number " + std::to_string(index)},
            {"createdAt", "2026-12-01T10:00:00.000Z"},
            {"status", "draft"},
            {"installationId", "valheim-0123456789abcdef"},
            {"steamBuildId", nullptr},
            {"productVersion", "0.218.21"},
            {"mods", mods},
            {"loadOrder", load_order},
            {"runtimes", Json::array({{{"runtimeId", "bepinex"}, {"versionRequirement", ">=5.4.2202"}}})},
            {"launch", {{"targetId", nullptr}, {"arguments", Json::array({"-console", "-windowed"})}}},
            {"settings", {{"fov", 90}, {"tag", "evening"}, {"vsync", true}}}};
}

std::string document() {
    Json profiles = Json::array();
    for (int i = 0; i < 1000; ++i) profiles.push_back(profile(i));
    Json state = {{"schemaVersion", 2},
                  {"settings",
                   {{"theme", "dark"},
                    {"contextPanel", true},
                    {"restoreWorkspace", true},
                    {"installationOverrides", Json::object()}}},
                  {"lastGameId", "valheim"},
                  {"installations", Json::array()},
                  {"profiles", profiles}};
    // Without an indent argument, dump writes everything on one line, with keys in the order they
    // were inserted.
    return state.dump();
}

void write_fsync_rename(const std::filesystem::path& target, const std::string& bytes) {
    // The temporary file sits beside the target because rename cannot cross file systems.
    auto temporary = target.parent_path() / ".baseline-tmp";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::string_view rest = bytes;
    // One write may take fewer bytes than asked, so the loop carries on from the first unwritten
    // byte. A return of 0 aborts too, or the loop could spin forever.
    while (!rest.empty()) {
        auto n = ::write(fd, rest.data(), rest.size());
        if (n <= 0) std::abort();
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    // The data is flushed before the rename, so that after a crash the target name does not point
    // at contents that never reached the disk.
    if (::fsync(fd) != 0 || ::close(fd) != 0) std::abort();
    if (::rename(temporary.c_str(), target.c_str()) != 0) std::abort();
    // The save makes its rename durable too.
    int folder = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0 || ::fsync(folder) != 0 || ::close(folder) != 0) std::abort();
}

// Takes a copy, so sorting leaves the caller's round order alone. The list must not be empty; with
// 40 samples it returns index 20, the 21st smallest.
double median_ms(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

template <class F>
double time_ms(F&& run) {
    auto start = Clock::now();
    run();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main() {
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array.
    char pattern[] = "/tmp/tallowbox-bench-XXXXXX";
    if (!::mkdtemp(pattern)) return 1;
    const std::filesystem::path dir = pattern;
    auto storage = make_app_storage(dir);
    if (!load_state(storage->state).ok()) return 1;

    const auto text = document();
    constexpr int kRounds = 40;
    std::vector<double> store_samples;
    std::vector<double> baseline_samples;
    for (int round = 0; round < kRounds; ++round) {
        // Interleaved, so drift of the disk or the machine weighs on both alike.
        baseline_samples.push_back(time_ms([&] { write_fsync_rename(dir / "baseline.json", text); }));
        store_samples.push_back(time_ms([&] {
            if (!save_state(storage->state, text).ok()) std::abort();
        }));
    }
    auto store = median_ms(store_samples);
    auto baseline = median_ms(baseline_samples);
    std::printf("save_state, 1000 profiles, %zu bytes: median %.3f ms\n", text.size(), store);
    std::printf("write + fsync + rename + folder fsync of the same bytes: median %.3f ms\n", baseline);
    std::printf("ratio save_state / baseline: %.2f\n", store / baseline);

    // Passing an error code keeps a failed clean-up from throwing after the results are printed.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return 0;
}
