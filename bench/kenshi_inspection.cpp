// Inspecting a Kenshi installation with 500 mods and a 500-entry load order, against `find`
// walking the same tree in the same run. Prints the ratio; lower is better.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "discovery/kenshi_inspection.h"
#include "support/timing.h"

namespace fs = std::filesystem;
using bench::Clock;
using bench::seconds_since;

namespace {

constexpr int kMods = 500;
constexpr int kRounds = 20;

void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

void build_install(const fs::path& root) {
    write(root / "kenshi_x64.exe", "MZ");
    write(root / "currentVersion.txt", "1.0.64\n");
    write(root / "Plugins_x64.cfg", "Plugin=RE_Kenshi\n");
    std::string load_order;
    for (int i = 0; i < kMods; ++i) {
        std::string name = "Mod " + std::to_string(i);
        fs::path folder = root / "mods" / name;
        write(folder / (name + ".mod"), std::string(256, 'm'));
        write(folder / "readme.txt", "about this mod\n");
        if (i % 10 == 0) write(folder / "RE_Kenshi.json", R"({"Plugins":["plugin.dll"]})");
        if (i % 10 == 0) write(folder / "plugin.dll", "MZ");
        load_order += (i % 7 == 0 ? "Missing " : "") + name + ".mod\n";
    }
    write(root / "data" / "mods.cfg", load_order);
}

}  // namespace

int main() {
    fs::path root = fs::temp_directory_path() / ("tallowbox-bench-kenshi-" + std::to_string(::getpid()));
    build_install(root);

    std::size_t mods = 0;
    auto start = Clock::now();
    for (int i = 0; i < kRounds; ++i) {
        auto inspection = tallowbox::inspect_kenshi_folder(root, tallowbox::InstallationSource::kManual, "bench");
        if (!inspection) {
            std::fprintf(stderr, "inspection failed: %s\n", inspection.error().message.c_str());
            return 1;
        }
        mods = inspection->mods.size();
    }
    double inspect_time = seconds_since(start) / kRounds;

    double find_time = bench::time_program({"find", root.string()}, kRounds);
    if (find_time < 0) return 1;

    std::printf("kenshi inspection: %zu mods, %.2f ms per inspection, find %.2f ms, ratio %.2f\n", mods,
                inspect_time * 1000, find_time * 1000, inspect_time / find_time);
    fs::remove_all(root);
    return 0;
}
