// Inspecting a Valheim installation with 300 plugin folders and 300 configuration files, against
// `find` walking the same tree in the same run. Prints the ratio; lower is better.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "discovery/valheim_inspection.h"
#include "support/timing.h"

namespace fs = std::filesystem;
using bench::Clock;
using bench::seconds_since;

namespace {

constexpr int kPluginFolders = 300;
constexpr int kConfigFiles = 300;
constexpr int kRounds = 20;

void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

void build_install(const fs::path& root) {
    for (auto name : {"valheim.exe", "UnityPlayer.dll", "UnityCrashHandler64.exe"}) write(root / name, "MZ");
    write(root / "steam_appid.txt", "892970\n");
    fs::create_directories(root / "valheim_Data" / "Managed");
    fs::create_directories(root / "MonoBleedingEdge");
    write(root / "doorstop_config.ini", "[General]\nenabled=false\n");
    write(root / "winhttp.dll", "MZ");
    write(root / "BepInEx" / "core" / "BepInEx.Preloader.dll", "MZ");
    for (int i = 0; i < kPluginFolders; ++i) {
        fs::path folder = root / "BepInEx" / "plugins" / ("Author-Plugin" + std::to_string(i));
        write(folder / ("Plugin" + std::to_string(i) + ".dll"), "MZ");
        write(folder / "manifest.json", "{}");
        write(folder / "README.md", "about\n");
        if (i % 5 == 0) write(folder / "assets" / "icons" / "icon.png", "png");
    }
    for (int i = 0; i < kConfigFiles; ++i) {
        write(root / "BepInEx" / "config" / ("com.author.plugin" + std::to_string(i) + ".cfg"), "[General]\nx = 1\n");
    }
}

}  // namespace

int main() {
    fs::path base = fs::temp_directory_path() / ("tallowbox-bench-valheim-" + std::to_string(::getpid()));
    fs::path root = base / "Valheim";
    build_install(root);

    std::size_t mods = 0;
    std::size_t configs = 0;
    auto start = Clock::now();
    for (int i = 0; i < kRounds; ++i) {
        auto inspection = tallowbox::inspect_valheim_folder(root, tallowbox::InstallationSource::kManual, "bench",
                                                            base / "profiles");
        if (!inspection) {
            std::fprintf(stderr, "inspection failed: %s\n", inspection.error().message.c_str());
            return 1;
        }
        mods = inspection->mods.size();
        configs = inspection->plugin_configs.size();
    }
    double inspect_time = seconds_since(start) / kRounds;

    double find_time = bench::time_program({"find", root.string()}, kRounds);
    if (find_time < 0) return 1;

    std::printf("valheim inspection: %zu plugins, %zu configs, %.2f ms per inspection, find %.2f ms, ratio %.2f\n",
                mods, configs, inspect_time * 1000, find_time * 1000, inspect_time / find_time);
    fs::remove_all(base);
    return 0;
}
