// Loads a configuration file just under the 1 MiB limit (about 7,000 settings, with a pack
// baseline of the same size) and restores its plugin defaults, which rewrites every setting's
// line; compares each with reading both files and hashing one, measured in the same run. Prints
// the medians and their ratios.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/files/read_limited.h"
#include "core/hashing.h"
#include "core/text/utf8.h"
#include "support/timing.h"
#include "valheim/config/config_files.h"
#include "valheim/config/config_restore.h"

namespace fs = std::filesystem;
using namespace tallowbox;

namespace {

constexpr int kRounds = 15;

std::string plugin_file(std::size_t limit, const std::string& value) {
    std::string text = "## Settings file was created by plugin Bench v1.0\n## Plugin GUID: bench\n";
    for (int i = 0; text.size() < limit - 400; ++i) {
        if (i % 25 == 0) text += "\n[Section " + std::to_string(i / 25) + "]\n";
        text += "\n## What setting " + std::to_string(i) + " does, in a sentence or two of text.\n"
                "# Setting type: Int32\n# Default value: 10\n# Acceptable value range: From 0 to 100\n"
                "Setting" + std::to_string(i) + " = " + value + "\n";
    }
    return text;
}

void write_text(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

template <class Work>
double median_ms(Work work) {
    std::vector<double> times;
    for (int i = 0; i < kRounds; ++i) {
        auto start = bench::Clock::now();
        if (!work()) return -1;
        times.push_back(bench::seconds_since(start) * 1000);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main() {
    auto root = fs::temp_directory_path() / ("tallowbox-bench-config-" + std::to_string(::getpid()));
    auto profiles = root / "profiles";
    auto file = profiles / "p1/BepInEx/config/bench.cfg";
    auto baseline = profiles / "p1/pack-baseline/config/bench.cfg";
    const std::string text = plugin_file(valheim::kConfigFileLimit, "42");
    write_text(file, text);
    write_text(baseline, plugin_file(valheim::kConfigFileLimit, "10"));

    std::size_t settings = 0;
    double load = median_ms([&] {
        auto document = valheim::load_plugin_config_file(profiles, "p1", "bench.cfg");
        if (document) settings = document->entries.size();
        return document.ok();
    });
    double read_and_hash = median_ms([&] {
        auto bytes = read_limited(file, valheim::kConfigFileLimit);
        auto pack = read_file(baseline);
        return bytes.ok() && pack.ok() && sha256_hex(*bytes).size() == 64 && !utf8_lossy(*pack).empty();
    });
    std::string hash = sha256_hex(text);
    double restore = median_ms([&] {
        auto restored = valheim::restore_plugin_default_values(profiles, {"p1", "bench.cfg", hash, false});
        if (restored) hash = restored->content_hash;
        return restored.ok();
    });
    fs::remove_all(root);
    if (load < 0 || read_and_hash < 0 || restore < 0) {
        std::fprintf(stderr, "a configuration step failed\n");
        return 1;
    }
    std::printf("load_valheim_config, %zu bytes, %zu settings: median %.3f ms\n", text.size(), settings, load);
    std::printf("restore_valheim_mod_defaults of every setting: median %.3f ms\n", restore);
    std::printf("read both files and hash one: median %.3f ms\n", read_and_hash);
    std::printf("ratio load / baseline: %.2f\n", load / read_and_hash);
    std::printf("ratio restore / baseline: %.2f\n", restore / read_and_hash);
    return 0;
}
