// The load_valheim_config command, request line in and answer line out, on a configuration file of
// 64 KiB, then 4 and 16 times that (the last just under the 1 MiB limit, about 7,000 settings),
// each with a pack baseline of the same size; against reading both files and hashing one in the
// same process. Then restoring the plugin defaults of the largest file, which rewrites every
// setting's line, against the same baseline. The rounds alternate the order of the steps; each
// line gives the median with the lowest and highest round, and the ratio round by round.

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/files/read_limited.h"
#include "core/hashing.h"
#include "core/text/utf8.h"
#include "support/command_line.h"
#include "support/timing.h"
#include "valheim/config/config_files.h"
#include "valheim/config/config_restore.h"

namespace fs = std::filesystem;
using namespace tallowbox;

namespace {

constexpr int kRounds = 15;
constexpr int kScales[] = {1, 4, 16};

std::string plugin_file(std::size_t limit, const std::string& value) {
    std::string text = "## Settings file was created by plugin Bench v1.0\n## Plugin GUID: bench\n";
    for (int i = 0; text.size() < limit - 400; ++i) {
        if (i % 25 == 0) text += "\n[Section " + std::to_string(i / 25) + "]\n";
        text += "\n## What setting " + std::to_string(i) +
                " does, in a sentence or two of text.\n"
                "# Setting type: Int32\n# Default value: 10\n# Acceptable value range: From 0 to 100\n"
                "Setting" +
                std::to_string(i) + " = " + value + "\n";
    }
    return text;
}

void write_text(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

bool read_and_hash(const fs::path& file, const fs::path& baseline) {
    auto bytes = read_limited(file, valheim::kConfigFileLimit);
    auto pack = read_file(baseline);
    return bytes.ok() && pack.ok() && sha256_hex(*bytes).size() == 64 && !utf8_lossy(*pack).empty();
}

void print_pair(const char* what, const bench::Samples& ours, const bench::Samples& baseline) {
    std::printf("%s: median %s; read both files and hash one %s; ratio %s\n", what, bench::in_ms(ours).c_str(),
                bench::in_ms(baseline).c_str(), bench::as_ratio(bench::ratios(ours, baseline)).c_str());
}

}  // namespace

int main() {
    const auto root = fs::temp_directory_path() / ("tallowbox-bench-config-" + std::to_string(::getpid()));
    bench::CommandLine commands(root / "data");
    const auto profiles = commands.storage().valheim.profiles_dir;
    const auto file = profiles / "p1/BepInEx/config/bench.cfg";
    const auto baseline = profiles / "p1/pack-baseline/config/bench.cfg";
    const std::string request =
        R"({"id":1,"cmd":"load_valheim_config","args":{"profileId":"p1","fileName":"bench.cfg"}})";

    for (int scale : kScales) {
        const std::size_t size = valheim::kConfigFileLimit * static_cast<std::size_t>(scale) / 16;
        const std::string text = plugin_file(size, "42");
        write_text(file, text);
        write_text(baseline, plugin_file(size, "10"));
        std::size_t answer_bytes = 0;
        auto [load, base] = bench::alternating_rounds<2>(kRounds, [] {},
                                                         {[&] { return (answer_bytes = commands.answer(request)) > 0; },
                                                          [&] { return read_and_hash(file, baseline); }});
        if (!load.ok() || !base.ok()) {
            std::fprintf(stderr, "a configuration step failed at %zu bytes\n", text.size());
            fs::remove_all(root);
            return 1;
        }
        char what[128];
        std::snprintf(what, sizeof what, "load_valheim_config %2dx, %zu bytes, answer %zu bytes", scale, text.size(),
                      answer_bytes);
        print_pair(what, load, base);
    }

    std::string hash = sha256_hex(*read_file(file));
    auto [restore, base] = bench::alternating_rounds<2>(
        kRounds, [] {},
        {[&] {
             auto restored = valheim::restore_plugin_default_values(profiles, {"p1", "bench.cfg", hash, false});
             if (restored) hash = restored->content_hash;
             return restored.ok();
         },
         [&] { return read_and_hash(file, baseline); }});
    fs::remove_all(root);
    if (!restore.ok() || !base.ok()) {
        std::fprintf(stderr, "restoring the defaults failed\n");
        return 1;
    }
    print_pair("restore_valheim_mod_defaults of every setting", restore, base);
    return 0;
}
